#include "velmo/codelite/xml_printer.h"

#include <gtest/gtest.h>

#include "codelite/xml_support.h"

namespace velmo::codelite {
namespace {

using test_support::builtinText;
using test_support::parse;
using test_support::replaced;

TEST(RenderXmlDocumentTest, WritesParsedTextCompactly) {
  struct Case {
    const char* text;
    const char* rendered;
  };
  const Case cases[] = {
      // The declaration keeps its pseudo-attributes and is closed by " ?>";
      // each top-level node ends with one line feed, whatever stood between.
      {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<r/>\n",
       "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<r />\n"},
      {"  \n\n<?xml version=\"1.0\"?>\n\n\n<r/>\n\n", "<?xml version=\"1.0\" ?>\n<r />\n"},
      {"<r/>", "<r />\n"},
      // White space inside elements stays as it was.
      {"<r>\n  <a x=\"1\"  y='2'/>\n\t<b></b>  </r>",
       "<r>\n  <a x=\"1\" y=\"2\" />\n\t<b />  </r>\n"},
      // Entities are decoded on reading and written again in one form.
      {"<r a=\"&lt;&#60;&gt;&amp;&quot;&apos;\">&lt;&gt;&amp;&quot;&apos;&#x41;</r>",
       "<r a=\"&lt;&lt;&gt;&amp;&quot;&#39;\">&lt;&gt;&amp;&quot;&#39;A</r>\n"},
      // References the reader does not expand are written back as they were,
      // apart from the same characters escaped.
      {"<!DOCTYPE r [<!ENTITY inc \"/opt/mylib\">]>\n"
       "<r o=\"-I&inc; &amp;inc; &copy;&#0;\">&inc;&amp;inc;&copy;&#xD800;</r>",
       "<!DOCTYPE r [<!ENTITY inc \"/opt/mylib\">]>\n"
       "<r o=\"-I&inc; &amp;inc; &copy;&#0;\">&inc;&amp;inc;&copy;&#xD800;</r>\n"},
      {"<r a=\"a & b &; &#x; &1;\">a & b</r>",
       "<r a=\"a &amp; b &amp;; &amp;#x; &amp;1;\">a &amp; b</r>\n"},
      // White space in an attribute value is kept, as character references.
      {"<r a=\"x\ty\nz\r\nw &#10;\" b='\t'/>", "<r a=\"x&#9;y&#10;z&#10;w &#10;\" b=\"&#9;\" />\n"},
      {"<r><![CDATA[]]><![CDATA[a<b&c]]></r>", "<r><![CDATA[]]><![CDATA[a<b&c]]></r>\n"},
      // Comments, processing instructions and the document type survive.
      {"<!DOCTYPE r>\n<!-- top -->\n<r><!-- in --><?pi data?></r>",
       "<!DOCTYPE r>\n<!-- top -->\n<r><!-- in --><?pi data?></r>\n"},
      {"<x:r xmlns:x=\"u\" x:a=\"1\"/>", "<x:r xmlns:x=\"u\" x:a=\"1\" />\n"},
      // Several top-level elements are a forest.
      {"<a/><b/>", "<a />\n<b />\n"},
      {"", ""},
      {"<?xml version=\"1.0\"?>", "<?xml version=\"1.0\" ?>\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(renderXmlDocument(parse(c.text)), c.rendered) << c.text;
  }
}

TEST(RenderXmlDocumentTest, RewritingARenderedDocumentChangesNothing) {
  for (const char* name :
       {"codelite_project_template.project", "codelite_workspace_template.workspace"}) {
    const std::string once = renderXmlDocument(parse(builtinText(name)));
    EXPECT_EQ(renderXmlDocument(parse(once)), once) << name;
  }
}

TEST(RenderXmlDocumentTest, BuiltinProjectTemplateDiffersOnlyInTheClosingOfTags) {
  const std::string original = replaced(builtinText("codelite_project_template.project"),
                                        "encoding=\"UTF-8\"?>", "encoding=\"UTF-8\" ?>");
  std::string expected;
  for (std::size_t i = 0; i < original.size(); ++i) {
    if (original.compare(i, 2, "/>") == 0) expected += ' ';
    expected += original[i];
  }
  EXPECT_EQ(test_support::renderedProjectTemplate(), expected);
}

TEST(RenderXmlDocumentTest, ValuesSetByEditsReadBackUnchanged) {
  const std::string value = "tab\there\nline\r&<>\"'";
  XmlNode element = makeElement("r", {{"a", value}});
  element.children.push_back(makeText(value));
  const std::string text = renderXmlDocument(XmlDocument{{element}});
  EXPECT_EQ(text,
            "<r a=\"tab&#9;here&#10;line&#13;&amp;&lt;&gt;&quot;&#39;\">"
            "tab\there\nline&#13;&amp;&lt;&gt;&quot;&#39;</r>\n");

  const XmlDocument back = parse(text);
  ASSERT_EQ(back.forest.size(), 1u);
  EXPECT_EQ(back.forest[0].attributes[0].value, value);
  ASSERT_EQ(back.forest[0].children.size(), 1u);
  EXPECT_EQ(back.forest[0].children[0].text, value);
}

TEST(RenderXmlDocumentTest, CharactersXmlCannotHoldBecomeReplacementCharacters) {
  XmlNode element = makeElement("r", {{"a", std::string("x\x01y\xFFz")}});
  element.children.push_back(makeText("\x1B[0m \xC3\xA9"));
  element.children.push_back(rawTextNode("<!-- \x01 -->"));
  EXPECT_EQ(renderXmlDocument(XmlDocument{{element}}),
            "<r a=\"x\xEF\xBF\xBDy\xEF\xBF\xBDz\">\xEF\xBF\xBD[0m \xC3\xA9<!-- \x01 --></r>\n");
}

TEST(RenderXmlDocumentTest, OnlyAReferenceIsWrittenAsItStands) {
  // Offsets that do not start a reference (left by a changed value) are
  // escaped like the rest.
  XmlNode element = makeElement("r", {{"a", "&x;<&y", {0, 3, 4}}});
  element.children.push_back(makeText("&x;\"&b c;"));
  element.children.back().references = {0, 4};
  EXPECT_EQ(renderXmlDocument(XmlDocument{{element}}),
            "<r a=\"&x;&lt;&amp;y\">&x;&quot;&amp;b c;</r>\n");
}

TEST(IsXmlCharacterDataTest, AcceptsOnlyUtf8OfXmlCharacters) {
  EXPECT_TRUE(isXmlCharacterData(""));
  EXPECT_TRUE(isXmlCharacterData("a b\t\n\r\xC3\xA9\xF0\x9F\x98\x80"));
  EXPECT_FALSE(isXmlCharacterData("a\x01"));
  EXPECT_FALSE(isXmlCharacterData("\xFF"));
  EXPECT_FALSE(isXmlCharacterData("\xEF\xBF\xBE"));  // U+FFFE
}

}  // namespace
}  // namespace velmo::codelite
