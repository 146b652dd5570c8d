#include "velmo/html/tag_pattern.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "html/tag_printer.h"

namespace velmo::html {
namespace {

TEST(TagPatternTest, WorkedExamples) {
  struct Case {
    std::string_view pattern;
    Tag tag;
    bool matches;
    bool exactly;
  };
  const Case cases[] = {
      {"<div class=ptt>", Tag::open("div", {{"class", "ptt"}, {"lang", "en"}}), true, true},
      {"<div class=ptt>", Tag::open("div", {{"class", "ptt wide"}}), true, false},
      {"<div class='blueBlock hTask'>", Tag::open("div", {{"class", "hTask  blueblock extra"}}),
       true, false},
      {"<div class='blueBlock hTask'>", Tag::open("div", {{"class", "blueBlock"}}), false, false},
      {"<div class='blueBlock hTask'>", Tag::open("div", {{"class", "blueBlock hTask"}}), true,
       true},
      {"<pre class=sio>", Tag::open("PRE", {{"CLASS", "SIO"}}), true, false},
      {"<pre class=sio>", Tag::open("pre", {{"class", "sio2"}}), false, false},
      {"<pre class=sio>", Tag::open("pre", {{"class", "sio\tx"}}), false, false},
      {"<title>", Tag::open("title", {{"id", "t"}}), true, true},
      {"</pre>", Tag::close("PRE"), true, false},
      {"</pre>", Tag::open("pre"), false, false},
      {"<title>", Tag::close("title"), false, false},
      // Two attributes of one name: each word is found in one of them.
      {"<div class='a b'>", Tag::open("div", {{"class", "a"}, {"class", "b"}}), true, false},
      {"<div class=a>", Tag::open("div", {{"class", "a"}, {"class", "b"}}), true, true},
      // An empty or blank value asks nothing of tagMatches and only the name
      // of tagMatchesExactly.
      {"<div class=''>", Tag::open("div"), true, false},
      {"<div class='  '>", Tag::open("div", {{"class", "x"}}), true, false},
      {"<div class>", Tag::open("div", {{"class", "x"}}), true, true},
      {"<div class=x>", Tag::open("div", {{"class", "  "}}), false, false},
      // Letters outside ASCII are lower-cased too.
      {"<div class=\u0437\u0430\u0434\u0430\u0447\u0430>",
       Tag::open("div", {{"class", "\u0417\u0410\u0414\u0410\u0427\u0410"}}), true, false},
      // A pattern cut before ">" is the same open tag.
      {"<meta property=og:title", Tag::open("meta", {{"property", "og:title"}, {"content", "T"}}),
       true, true},
      // Texts compare whole.
      {"Sample", Tag::textItem("sample"), true, false},
      {"Sample", Tag::textItem("Sample input"), false, false},
      {"<p>", Tag::textItem("p"), false, false},
  };
  for (const Case& c : cases) {
    const TagPattern pattern(c.pattern);
    EXPECT_EQ(pattern.matches(c.tag), c.matches) << c.pattern << " / " << describe({c.tag});
    EXPECT_EQ(pattern.matchesExactly(c.tag), c.exactly) << c.pattern << " / " << describe({c.tag});
    EXPECT_EQ(tagMatches(c.tag, c.pattern), c.matches);
    EXPECT_EQ(tagDiffers(c.tag, c.pattern), !c.matches);
    EXPECT_EQ(tagMatchesExactly(c.tag, c.pattern), c.exactly);
    EXPECT_EQ(tagDiffersExactly(c.tag, c.pattern), !c.exactly);
  }
}

TEST(TagPatternTest, MatchFormSplitsOnPlainSpacesOnly) {
  EXPECT_EQ(describe({toMatchForm(Tag::open("DIV", {{"class", "Blue  Block"}, {"ID", "x"}}))}),
            "<div class=\"blue\" class=\"block\" id=\"x\">\n");
  EXPECT_EQ(describe({toMatchForm(Tag::open("p", {{"c", "a\u00a0b\tc"}, {"e", ""}}))}),
            "<p c=\"a\u00a0b\tc\">\n");
}

TEST(TagPatternTest, APatternThatIsNotOneTagIsAProgramDefect) {
  for (std::string_view bad : {"", "<br/>", "<b>x", "<a><b>"}) {
    EXPECT_THROW(TagPattern{bad}, std::logic_error) << bad;
  }
}

}  // namespace
}  // namespace velmo::html
