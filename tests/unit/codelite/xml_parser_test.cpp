/*
 * Tests parseXmlDocument, which turns XML text into a list of top-level nodes, the forest, each
 * with its own subtree. The tests fix which kinds of node come out, what becomes of text and
 * entity references, and which message and position malformed input gives. Well-formed text goes
 * through the parse() helper, while the error test calls the parser itself to look at its Result.
 */
#include "velmo/codelite/xml_parser.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "codelite/xml_support.h"

namespace velmo::codelite {
namespace {

using test_support::parse;

TEST(ParseXmlDocumentTest, DeclarationIsAnElementOfTheForest) {
  const XmlDocument document =
      parse("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root a=\"1\">\n  <c/>\n</root>\n");
  // White space between top-level nodes makes no node, while inside root it is kept as text. The
  // size is asserted first because indexing past the end is undefined.
  ASSERT_EQ(document.forest.size(), 2u);
  const XmlNode& declaration = document.forest[0];
  EXPECT_EQ(declaration.kind, XmlNodeKind::Element);
  EXPECT_EQ(declaration.name, "?xml");
  ASSERT_EQ(declaration.attributes.size(), 2u);
  EXPECT_EQ(declaration.attributes[1].name, "encoding");
  EXPECT_EQ(declaration.attributes[1].value, "UTF-8");

  const XmlNode& root = document.forest[1];
  EXPECT_EQ(root.name, "root");
  ASSERT_EQ(root.children.size(), 3u);
  EXPECT_EQ(root.children[0].kind, XmlNodeKind::Text);
  EXPECT_EQ(root.children[0].text, "\n  ");
  EXPECT_EQ(root.children[1].name, "c");
  EXPECT_EQ(root.children[2].text, "\n");
}

// A decoded entity joins the text around it in one node, an empty CDATA section is still a node,
// and a comment is kept with its delimiters.
TEST(ParseXmlDocumentTest, TextKinds) {
  const XmlDocument document = parse("<r>a&amp;b<![CDATA[]]><!--c--></r>");
  ASSERT_EQ(document.forest.size(), 1u);
  const std::vector<XmlNode>& children = document.forest[0].children;
  ASSERT_EQ(children.size(), 3u);
  EXPECT_EQ(children[0].kind, XmlNodeKind::Text);
  EXPECT_EQ(children[0].text, "a&b");
  EXPECT_EQ(children[1].kind, XmlNodeKind::CData);
  EXPECT_EQ(children[1].text, "");
  EXPECT_EQ(children[2].kind, XmlNodeKind::Raw);
  EXPECT_EQ(children[2].text, "<!--c-->");
}

// The listed offsets mark ampersands that begin a kept reference. In -I&inc;&A&copy; these stand
// at 2 and 9. The one at 7 came from a decoded entity and is plain text, so it is not listed.
TEST(ParseXmlDocumentTest, ReferencesNotExpandedAreKeptAndListed) {
  const XmlDocument document = parse(
      "<!DOCTYPE r [<!ENTITY inc \"/opt/mylib\">]><r o=\"-I&inc;&amp;&#65;&copy;\">&lt;&inc;</r>");
  ASSERT_EQ(document.forest.size(), 2u);
  const XmlNode& root = document.forest[1];
  ASSERT_EQ(root.attributes.size(), 1u);
  EXPECT_EQ(root.attributes[0].value, "-I&inc;&A&copy;");
  EXPECT_EQ(root.attributes[0].references, (std::vector<std::size_t>{2, 9}));
  ASSERT_EQ(root.children.size(), 1u);
  EXPECT_EQ(root.children[0].text, "<&inc;");
  EXPECT_EQ(root.children[0].references, std::vector<std::size_t>{1});
}

TEST(ParseXmlDocumentTest, AnyDepthIsReadCopiedWrittenAndDropped) {
  // Deep enough that code calling itself once per level would risk running out of stack.
  constexpr int kDepth = 200000;
  std::string text;
  for (int level = 0; level < kDepth; ++level) text += "<a n=\"1\">";
  text += "&amp;";
  for (int level = 0; level < kDepth; ++level) text += "</a>";

  XmlDocument document = parse(text);
  int depth = 0;
  for (const XmlNode* node = &document.forest.at(0); node->kind == XmlNodeKind::Element;
       node = &node->children.at(0)) {
    ++depth;
  }
  EXPECT_EQ(depth, kDepth);

  // A copy is what every edit works on.
  const XmlDocument copy = document;
  // Drops the original tree, which must neither overflow the stack nor take anything from the
  // copy.
  document = XmlDocument{};
  EXPECT_EQ(renderXmlDocument(copy), text + "\n");
}

TEST(ParseXmlDocumentTest, TextWithoutAnElementGivesWhatItHolds) {
  EXPECT_TRUE(parse("").forest.empty());
  EXPECT_TRUE(parse(" \n\t").forest.empty());
  EXPECT_EQ(parse("<?xml version=\"1.0\"?>\n").forest.size(), 1u);
}

// Columns start at 1. In the third text the two accented letters count as one each, which puts the
// final character at column 12, where counting bytes would give 14.
TEST(ParseXmlDocumentTest, MalformedTextSaysWhatAndWhere) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"<r>\n  <a>\n</r>", "Start-end tags mismatch at line 3, column 3"},
      {"<r a=\"1></r>", "Error parsing element attribute at line 1, column 7"},
      // The column counts characters, not bytes.
      {"<r>\n\xC3\xA9\xC3\xA9 &bogus; <", "Start-end tags mismatch at line 2, column 12"},
      {"<r><!-- open", "Error parsing comment at line 1, column 8"},
  };
  for (const Case& c : cases) {
    Result<XmlDocument> document = parseXmlDocument(c.text);
    ASSERT_FALSE(document.ok()) << c.text;
    EXPECT_EQ(document.error(), c.error) << c.text;
  }
}

}  // namespace
}  // namespace velmo::codelite
