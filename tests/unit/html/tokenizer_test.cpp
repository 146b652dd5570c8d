#include "velmo/html/tokenizer.h"

#include <gtest/gtest.h>

#include <string>

#include "html/tag_printer.h"

namespace velmo::html {
namespace {

struct Case {
  std::string_view page;
  std::string items;
};

TEST(TokenizerTest, ReadsMarkupAsWritten) {
  const Case cases[] = {
      {"", ""},
      {"plain", "\"plain\"\n"},
      {"<div class=\"a b\" id=x>t</div>", "<div class=\"a b\" id=\"x\">\n\"t\"\n</div>\n"},
      {"<DIV CLASS='Title'>A</Div>", "<DIV CLASS=\"Title\">\n\"A\"\n</Div>\n"},
      {"<br/><br />", "<br>\n</br>\n<br>\n</br>\n"},
      {"<a href=/x/>", "<a href=\"/x/\">\n"},
      {"<input disabled value = 3 checked>", "<input disabled=\"\" value=\"3\" checked=\"\">\n"},
      {"<p a=1 a=2 b>", "<p a=\"1\" a=\"2\" b=\"\">\n"},
      {"<p x=''>", "<p x=\"\">\n"},
      {"<!-- note -->x<!DOCTYPE html><?xml v?>",
       "<!-- note -->\n\"x\"\n<!--DOCTYPE html-->\n<!--xml v?-->\n"},
      {"line1\r\nline2\r\n", "\"line1\r\nline2\r\n\"\n"},
      {"<pre>1 2\r\n</pre>", "<pre>\n\"1 2\r\n\"\n</pre>\n"},
      {"<td>ab</td   >", "<td>\n\"ab\"\n</td>\n"},
      {"</p junk=1>", "</p>\n"},
      {"<script>if (a<b) x = \"</div>\";</SCRIPT >t",
       "<script>\n\"if (a<b) x = \"</div>\";\"\n</SCRIPT>\n\"t\"\n"},
      {"<style></style>", "<style>\n</style>\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(describe(tokenize(c.page)), c.items) << c.page;
}

TEST(TokenizerTest, ToleratesMalformedMarkup) {
  const Case cases[] = {
      // Stray close tags and unclosed open tags stay as they are: no tree.
      {"</div>a<b>c", "</div>\n\"a\"\n<b>\n\"c\"\n"},
      // A "<" that starts no markup is text, joined with the text around it.
      {"a < b <= c <3 <", "\"a < b <= c <3 <\"\n"},
      {"x</ y", "\"x</ y\"\n"},
      {"1<2>3", "\"1<2>3\"\n"},
      // A tag cut off by the end of the page still counts.
      {"<div id=dsb-problem-pages", "<div id=\"dsb-problem-pages\">\n"},
      {"text<a href=\"x", "\"text\"\n<a href=\"x\">\n"},
      {"<p", "<p>\n"},
      {"</p", "</p>\n"},
      {"<!-- open", "<!-- open-->\n"},
      // "<!-->" and "<!--->" are empty comments, not the start of a long one.
      {"<!-->x<p>y</p><!-- real -->z", "<!---->\n\"x\"\n<p>\n\"y\"\n</p>\n<!-- real -->\n\"z\"\n"},
      {"<!--->x<p>y</p><!-- real -->z", "<!---->\n\"x\"\n<p>\n\"y\"\n</p>\n<!-- real -->\n\"z\"\n"},
      {"<!---->x<!--->-->", "<!---->\n\"x\"\n<!---->\n\"-->\"\n"},
      {"<script>never closed", "<script>\n\"never closed\"\n"},
      {"<a b=\"x\"c=d>", "<a b=\"x\" c=\"d\">\n"},
      {"<a / b>", "<a b=\"\">\n"},
      {"<a =x>", "<a =x=\"\">\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(describe(tokenize(c.page)), c.items) << c.page;
}

TEST(TokenizerTest, DecodesCharacterReferences) {
  struct Decoding {
    std::string_view raw;
    std::string text;
    std::string attribute;
  };
  const Decoding cases[] = {
      {"&lt;&gt;&amp;&quot;&apos;", "<>&\"'", "<>&\"'"},
      {"a&nbsp;b", "a\u00a0b", "a\u00a0b"},
      {"&NotNestedGreaterGreater;&CounterClockwiseContourIntegral;", "\u2aa2\u0338\u2233",
       "\u2aa2\u0338\u2233"},
      {"&#65;&#x42;&#X43;&#68", "ABCD", "ABCD"},
      {"&#0;&#xD800;&#x110000;&#99999999999;", "\ufffd\ufffd\ufffd\ufffd",
       "\ufffd\ufffd\ufffd\ufffd"},
      {"&#x80;&#150;&#x81;", "\u20ac\u2013\u0081", "\u20ac\u2013\u0081"},
      // Unknown or incomplete references stay as written.
      {"&unknown; &; & &# &#x; &#xg", "&unknown; &; & &# &#x; &#xg", "&unknown; &; & &# &#x; &#xg"},
      // Legacy names may stand without ";", except in a value before
      // a letter, digit or "=" (query strings).
      {"&amp &lt3 &notit; &copy=1", "& <3 \u00acit; \u00a9=1", "& &lt3 &notit; &copy=1"},
      {"?a=1&ampb=2", "?a=1&b=2", "?a=1&ampb=2"},
  };
  for (const Decoding& c : cases) {
    EXPECT_EQ(decodeCharacterReferences(c.raw), c.text) << c.raw;
    EXPECT_EQ(decodeCharacterReferences(c.raw, true), c.attribute) << c.raw;
  }
}

TEST(TokenizerTest, DecodesInTextsAndValuesButNotInNames) {
  EXPECT_EQ(describe(tokenize("<a title=\"x&amp;y\" h&amp;=1>&lt;b&gt;</a>")),
            "<a title=\"x&y\" h&amp;=\"1\">\n\"<b>\"\n</a>\n");
  // A decoded "<" never starts markup, and references split no text.
  EXPECT_EQ(describe(tokenize("1 &lt;div&gt; 2")), "\"1 <div> 2\"\n");
}

// Decoded texts and values outgrow any one block of the list's own storage;
// each must still read as decoded, wherever it was kept.
TEST(TokenizerTest, KeepsEveryDecodedTextOfALongPage) {
  std::string page;
  std::string expected;
  const auto add = [&](int pieces) {
    for (int i = 0; i < pieces; ++i) {
      const std::string n = std::to_string(i);
      page += "<b v='" + n + "&amp;'>&lt;" + n + "&gt;</b>";
      expected += "<b v=\"" + n + "&\">\n\"<" + n + ">\"\n</b>\n";
    }
  };
  add(20000);
  std::string longText;
  for (int i = 0; i < 40000; ++i) {
    page += "&amp;";
    longText += "&";
  }
  expected += "\"" + longText + "\"\n";
  add(20000);
  const Tags tags = tokenize(page);
  EXPECT_EQ(tags.size(), 120001u);
  EXPECT_EQ(describe(tags), expected);
}

}  // namespace
}  // namespace velmo::html
