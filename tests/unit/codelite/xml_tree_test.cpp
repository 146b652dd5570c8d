/*
 * Checks the lookups and the copying of the XML tree. The lookups differ in strictness: element
 * names match without prefix or letter case, attribute names match exactly, and attribute values
 * match without letter case. Copies are compared by rendering, so a child shared between two trees
 * would show up as changed text.
 */
#include "velmo/codelite/xml_tree.h"

#include <gtest/gtest.h>

#include "codelite/xml_support.h"

namespace velmo::codelite {
namespace {

TEST(XmlTreeTest, ElementNamesMatchWithoutLetterCaseOrPrefix) {
  EXPECT_TRUE(isElementNamed("codelite_workspace", makeElement("CodeLite_Workspace")));
  EXPECT_TRUE(isElementNamed("Settings", makeElement("cl:SETTINGS")));
  // "Été" against "éTÉ": case folding reaches beyond ASCII.
  EXPECT_TRUE(isElementNamed("\xC3\x89t\xC3\xA9", makeElement("\xC3\xA9T\xC3\x89")));
  EXPECT_FALSE(isElementNamed("Setting", makeElement("Settings")));
  EXPECT_FALSE(isElementNamed("Settings", makeText("Settings")));
  EXPECT_FALSE(isElementNamed("Settings", rawTextNode("<Settings/>")));
}

TEST(XmlTreeTest, AttributeLookupIsExactAndSkipsPrefixedNames) {
  // The result "a" shows two rules at once: x:Name is passed over although it comes first, and of
  // two equal names the first wins.
  const XmlNode node = makeElement("e", {{"x:Name", "prefixed"}, {"Name", "a"}, {"Name", "b"}});
  EXPECT_EQ(getAttribute("Name", node), "a");
  EXPECT_EQ(getAttribute("name", node), std::nullopt);
  EXPECT_EQ(getAttribute("x:Name", node), std::nullopt);
  EXPECT_EQ(getAttribute("Name", makeText("Name")), std::nullopt);
}

TEST(XmlTreeTest, AttributeValuesMatchWithoutLetterCase) {
  const XmlNode node = makeElement("Project", {{"Active", "Yes"}});
  EXPECT_TRUE(hasAttributeValue("Active", "yes", node));
  EXPECT_FALSE(hasAttributeValue("Active", "no", node));
  EXPECT_FALSE(hasAttributeValue("active", "yes", node));
  EXPECT_FALSE(hasAttributeValue("Active", "yes", makeText("Active")));
}

TEST(XmlTreeTest, CopyHoldsEveryNodeAndLeavesTheOriginalAlone) {
  const std::string text =
      "<?xml version=\"1.0\" ?>\n<!DOCTYPE r [<!ENTITY e \"x\">]>\n"
      "<r a=\"&e;&amp;\"><b><c>t&e;</c><![CDATA[d]]></b><!-- x --><d /><e><f /></e></r>\n";
  const XmlDocument original = test_support::parse(text);
  XmlDocument copy = original;
  EXPECT_EQ(renderXmlDocument(copy), text);

  // forest[2] is the element r, after the declaration and the document type.
  copy.forest[2].children[0].children[0].name = "changed";
  copy = original;
  copy.forest[2].children.clear();
  EXPECT_EQ(renderXmlDocument(original), text);
}

}  // namespace
}  // namespace velmo::codelite
