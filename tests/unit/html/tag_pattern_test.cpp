/*
 * Checks how a tag is compared with a pattern that is itself written as HTML, in a loose and an
 * exact way. The tested tags come from tokenize. A pattern is either built once as a TagPattern or
 * handed as text to free functions such as tagMatches, and the table holds both ways to the same
 * answers. The lower-cased, split form of a tag is tested through describe.
 */
#include "velmo/html/tag_pattern.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "html/tag_printer.h"
#include "velmo/html/tokenizer.h"

namespace velmo::html {
namespace {

TEST(TagPatternTest, WorkedExamples) {
  struct Case {
    std::string_view pattern;
    // The tested tag, written in HTML.
    std::string_view tag;
    // The loose comparison ignores letter case and asks that each word of a pattern's value occurs
    // under that attribute name, in any order. So 'blueBlock hTask' accepts 'hTask  blueblock
    // extra' but not blueBlock alone, which lacks the second word.
    bool matches;
    // The exact comparison heeds case and takes a value as a whole, so ptt does not accept 'ptt
    // wide'. Further attributes on the tag, such as lang=en, are still allowed.
    bool exactly;
  };
  const Case cases[] = {
      {"<div class=ptt>", "<div class=ptt lang=en>", true, true},
      {"<div class=ptt>", "<div class='ptt wide'>", true, false},
      {"<div class='blueBlock hTask'>", "<div class='hTask  blueblock extra'>", true, false},
      {"<div class='blueBlock hTask'>", "<div class=blueBlock>", false, false},
      {"<div class='blueBlock hTask'>", "<div class='blueBlock hTask'>", true, true},
      {"<pre class=sio>", "<PRE CLASS=SIO>", true, false},
      {"<pre class=sio>", "<pre class=sio2>", false, false},
      {"<pre class=sio>", "<pre class='sio\tx'>", false, false},
      {"<title>", "<title id=t>", true, true},
      {"</pre>", "</PRE>", true, false},
      {"</pre>", "<pre>", false, false},
      {"<title>", "</title>", false, false},
      // Two attributes of one name: each word is found in one of them.
      {"<div class='a b'>", "<div class=a class=b>", true, false},
      {"<div class=a>", "<div class=a class=b>", true, true},
      // An empty or blank value asks nothing of tagMatches and only the name
      // of tagMatchesExactly.
      {"<div class=''>", "<div>", true, false},
      {"<div class='  '>", "<div class=x>", true, false},
      {"<div class>", "<div class=x>", true, true},
      {"<div class=x>", "<div class='  '>", false, false},
      // Letters outside ASCII are lower-cased too, in names and texts alike.
      {"<div class=\u0437\u0430\u0434\u0430\u0447\u0430>",
       "<div class=\u0417\u0410\u0414\u0410\u0427\u0410>", true, false},
      {"<\u00e9t>", "<\u00c9T>", true, false},
      {"<a>", "<\u00e0>", false, false},
      // A pattern cut before ">" is the same open tag.
      {"<meta property=og:title", "<meta property=og:title content=T>", true, true},
      // Texts compare whole.
      {"Sample", "sample", true, false},
      {"Sample", "Sample input", false, false},
      {"\u00c9t\u00e9", "\u00e9T\u00c9", true, false},
      {"<p>", "p", false, false},
  };
  for (const Case& c : cases) {
    const Tags tags = tokenize(c.tag);
    // This must stop the test, since front() on an empty list is undefined behaviour.
    ASSERT_EQ(tags.size(), 1u) << c.tag;
    const Tag& tag = tags.front();
    const TagPattern pattern(c.pattern);
    EXPECT_EQ(pattern.matches(tag), c.matches) << c.pattern << " / " << c.tag;
    EXPECT_EQ(pattern.matchesExactly(tag), c.exactly) << c.pattern << " / " << c.tag;
    EXPECT_EQ(tagMatches(tag, c.pattern), c.matches);
    EXPECT_EQ(tagDiffers(tag, c.pattern), !c.matches);
    EXPECT_EQ(tagMatchesExactly(tag, c.pattern), c.exactly);
    EXPECT_EQ(tagDiffersExactly(tag, c.pattern), !c.exactly);
  }
}

TEST(TagPatternTest, MatchFormSplitsOnPlainSpacesOnly) {
  // Each word becomes an attribute of its own under the same name, and the double blank yields no
  // empty word between them.
  EXPECT_EQ(describe(toMatchForm(tokenize("<DIV class='Blue  Block' ID=x>").front())),
            "<div class=\"blue\" class=\"block\" id=\"x\">\n");
  // A no-break space and a tab stay inside the word, which is also why sio does not match 'sio\tx'
  // above. The attribute e has no words and so disappears.
  EXPECT_EQ(describe(toMatchForm(tokenize("<p c='a\u00a0b\tc' e=''>").front())),
            "<p c=\"a\u00a0b\tc\">\n");
}

TEST(TagPatternTest, PatternsOutliveTheTextTheyWereReadFrom) {
  std::string text = "<div class='Wide Title'>";
  const TagPattern pattern(text);
  TagPattern copy = pattern;
  // Overwriting with the same length reuses the string's buffer, so a pattern or copy that still
  // pointed into it would now see only x characters.
  text.assign(text.size(), 'x');
  const Tags tags = tokenize("<div class='title wide'>");
  EXPECT_TRUE(copy.matches(tags.front()));
  // The exact comparison still knows the original spelling: Wide Title differs from title wide in
  // case and order.
  EXPECT_FALSE(pattern.matchesExactly(tags.front()));
}

TEST(TagPatternTest, APatternThatIsNotOneTagIsAProgramDefect) {
  // None of these is a single open tag, close tag or text: the empty string gives no item, <br/>
  // gives an open and a close tag, and the last two give two items each.
  for (std::string_view bad : {"", "<br/>", "<b>x", "<a><b>"}) {
    EXPECT_THROW(TagPattern{bad}, std::logic_error) << bad;
  }
}

}  // namespace
}  // namespace velmo::html
