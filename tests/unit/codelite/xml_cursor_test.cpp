/*
 * Tests XmlCursor, which moves through a parsed XML tree and edits it, and runXmlEdit, which
 * applies an edit as a whole or not at all. The helper edited() parses a text, runs a callback on
 * a cursor and renders the tree, so one string shows the result or the error. A cursor starts on
 * the first top-level node, which is the declaration if there is one, so some edits first search
 * for the root element. Where a call leaves the cursor matters as much as what it changes, because
 * the next call works from there.
 */
#include "velmo/codelite/xml_cursor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codelite/xml_support.h"

namespace velmo::codelite {
namespace {

using test_support::parse;

/// A document edited by one edit; the rendered result, or "error: <text>".
std::string edited(const std::string& text, const std::function<void(XmlCursor&)>& edit) {
  XmlDocument document = parse(text);
  if (std::optional<std::string> error = runXmlEdit(document, edit)) return "error: " + *error;
  return renderXmlDocument(document);
}

/// The name of the cursor's element, or "#text" on any other node.
std::string where(const XmlCursor& cursor) {
  return cursor.node().kind == XmlNodeKind::Element ? cursor.node().name : "#text";
}

// Built to catch wrong matches: two elements differ only in the letter case of their name, text
// stands between the two Conf children, and Deep exists only under the second Conf.
constexpr const char* kDocument =
    "<?xml version=\"1.0\"?>\n"
    "<Root><Settings><Conf Name=\"a\"/>t<Conf Name=\"b\"><Deep/></Conf></Settings>"
    "<settings Name=\"second\"/></Root>\n";

// Each step takes the first child that fits, without letter case, and never goes back to try
// another. The path Settings, Conf, Deep fails because the first Conf is a, although b does hold a
// Deep.
TEST(XmlCursorTest, DescendPathTakesTheFirstChildOfEachName) {
  struct Case {
    std::vector<std::string> names;
    std::string reached;
  };
  const Case cases[] = {
      {{}, "?xml"},
      {{"settings"}, "Settings"},
      {{"SETTINGS", "conf"}, "Conf a"},
      {{"Settings", "Conf", "Deep"}, "error: No Deep child found"},
      {{"Settings", "Nothing"}, "error: No Nothing child found"},
  };
  for (const Case& c : cases) {
    std::string reached;
    const std::string result = edited(kDocument, [&](XmlCursor& cursor) {
      // The cursor starts on the declaration, which has no Settings child, so it has to move to
      // Root before the paths can work.
      cursor.toNextMatch(elementNamed("root"));
      if (c.names.empty()) cursor.goToRoot();
      for (const std::string& name : c.names) cursor.descendPath({name});
      reached = where(cursor);
      if (std::optional<std::string> name = getAttribute("Name", cursor.node())) {
        reached += " " + *name;
      }
    });
    // A failed edit stops before reached is set, so the error text is compared in its place.
    EXPECT_EQ(result.starts_with("error: ") ? result : reached, c.reached);
  }
}

TEST(XmlCursorTest, DescendPathFailsOnATextNode) {
  EXPECT_EQ(edited("<r>text</r>",
                   [](XmlCursor& cursor) {
                     // An empty path leaves the cursor on r. The text node reached next has no
                     // children, so descending from it fails just like a missing child.
                     cursor.descendPath({});
                     ASSERT_TRUE(cursor.toFirstMatchingChild([](const XmlNode&) { return true; }));
                     cursor.descendPath({"Linker"});
                   }),
            "error: No Linker child found");
}

// A change drops the old attribute and puts the new one in front, and a missing attribute is added
// there too. When the value counts as the same, the call returns false and even the old spelling
// stays.
TEST(XmlCursorTest, SetAttributePutsAChangedAttributeFirst) {
  struct Case {
    std::vector<XmlAttribute> attributes;
    const char* name;
    const char* value;
    bool changed;
    const char* rendered;
  };
  const Case cases[] = {
      {{{"Name", "n"}, {"Type", "t"}}, "Type", "u", true, "<e Type=\"u\" Name=\"n\" />\n"},
      {{{"Name", "n"}}, "Type", "u", true, "<e Type=\"u\" Name=\"n\" />\n"},
      // A value that differs only in letter case counts as the same.
      {{{"Name", "problemC"}}, "Name", "PROBLEMC", false, "<e Name=\"problemC\" />\n"},
      // Every unprefixed attribute of the name goes; a prefixed one stays.
      {{{"a", "1"}, {"x:a", "2"}, {"a", "3"}}, "a", "4", true, "<e a=\"4\" x:a=\"2\" />\n"},
  };
  for (const Case& c : cases) {
    // The element is the first top-level node, so the cursor already stands on it and no search is
    // needed.
    XmlDocument document{{makeElement("e", c.attributes)}};
    bool changed = false;
    ASSERT_FALSE(runXmlEdit(
        document, [&](XmlCursor& cursor) { changed = cursor.setAttribute(c.name, c.value); }));
    EXPECT_EQ(changed, c.changed) << c.rendered;
    EXPECT_EQ(renderXmlDocument(document), c.rendered);
  }
}

// This is thrown as a logic_error, unlike inserting under a text node, which ends the edit with a
// message. The cursor is used without runXmlEdit here, so the exception reaches the test directly.
TEST(XmlCursorTest, SetAttributeOnTextIsAProgrammingError) {
  XmlDocument document{{makeText("t")}};
  XmlCursor cursor(document);
  EXPECT_THROW(cursor.setAttribute("a", "b"), std::logic_error);
}

// Matching ignores letter case, and a removed element takes its content with it. With no match the
// document stays as it was.
TEST(XmlCursorTest, RemoveChildrenKeepsTheOthersInOrder) {
  const auto removeB = [](XmlCursor& cursor) { cursor.removeChildren(elementNamed("b")); };
  EXPECT_EQ(edited("<r><b/><a/><B/><c/><b>x</b></r>", removeB), "<r><a /><c /></r>\n");
  EXPECT_EQ(edited("<r><a/></r>", removeB), "<r><a /></r>\n");
  EXPECT_EQ(edited("<r>t</r>",
                   [&](XmlCursor& cursor) {
                     // On a text node the removal does nothing and the cursor stays put. That is
                     // why goToParent then reaches r, and the new element lands behind the text.
                     cursor.toFirstMatchingChild([](const XmlNode&) { return true; });
                     removeB(cursor);
                     cursor.goToParent();
                     cursor.insertLastChild(makeElement("after"));
                   }),
            "<r>t<after /></r>\n");
}

// Children may be edited while they are visited. The text between the two Conf elements is passed
// over because it does not match, and the cursor is back on Settings after the walk, whether or
// not anything matched.
TEST(XmlCursorTest, ForEachChildVisitsMatchesInOrderAndEndsOnTheElement) {
  std::vector<std::string> visited;
  std::string endedOn;
  const std::string result = edited(kDocument, [&](XmlCursor& cursor) {
    cursor.toNextMatch(elementNamed("Root"));
    cursor.descendPath({"Settings"});
    cursor.forEachChild(elementNamed("conf"), [&](XmlCursor& conf) {
      visited.push_back(*getAttribute("Name", conf.node()));
      conf.setAttribute("Seen", "yes");
      // Wandering off inside the child does not change which child is next.
      conf.insertLastChild(makeElement("Mark"));
    });
    endedOn = where(cursor);
    cursor.forEachChild(elementNamed("none"), [&](XmlCursor&) { visited.push_back("none"); });
    endedOn += "," + where(cursor);
  });
  EXPECT_EQ(visited, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(endedOn, "Settings,Settings");
  EXPECT_EQ(result,
            "<?xml version=\"1.0\" ?>\n"
            "<Root><Settings><Conf Seen=\"yes\" Name=\"a\"><Mark /></Conf>t"
            "<Conf Seen=\"yes\" Name=\"b\"><Deep /><Mark /></Conf></Settings>"
            "<settings Name=\"second\" /></Root>\n");
}

// Because the cursor moves, two inserts in a row nest: c lands inside b, not beside it. To add
// siblings, go back to the parent in between.
TEST(XmlCursorTest, InsertLastChildMovesOntoTheNewNode) {
  EXPECT_EQ(edited("<r><a/></r>",
                   [](XmlCursor& cursor) {
                     cursor.insertLastChild(makeElement("b"));
                     cursor.insertLastChild(makeElement("c"));
                   }),
            "<r><a /><b><c /></b></r>\n");
  EXPECT_EQ(edited("<r>t</r>",
                   [](XmlCursor& cursor) {
                     cursor.toFirstMatchingChild([](const XmlNode&) { return true; });
                     cursor.insertLastChild(makeElement("b"));
                   }),
            "error: Current node is node an Elem");
}

// Each new node goes directly to the left of m, so x and y come out in the order of the calls. The
// last insert lands inside m, which shows that the cursor did not move.
TEST(XmlCursorTest, InsertLeftSiblingStaysOnTheCurrentNode) {
  EXPECT_EQ(edited("<r><a/><m/></r>",
                   [](XmlCursor& cursor) {
                     cursor.descendPath({"m"});
                     cursor.insertLeftSibling(makeElement("x"));
                     cursor.insertLeftSibling(makeElement("y"));
                     cursor.insertLastChild(makeElement("in"));
                   }),
            "<r><a /><x /><y /><m><in /></m></r>\n");
}

// goToRoot leads to the first top-level node, here the declaration, and not to the root element.
// The new attribute therefore ends up on the declaration, and goToParent fails from there.
TEST(XmlCursorTest, GoToRootLandsOnTheDeclarationAndTopLevelHasNoParent) {
  EXPECT_EQ(edited(kDocument,
                   [](XmlCursor& cursor) {
                     cursor.toNextMatch(elementNamed("root"));
                     cursor.descendPath({"Settings", "Conf"});
                     cursor.goToRoot();
                     cursor.setAttribute("standalone", "yes");
                     cursor.goToParent();
                   }),
            "error: Root doesn't have a parent");
  EXPECT_EQ(edited("<?xml version=\"1.0\"?><r><a/></r>",
                   [](XmlCursor& cursor) {
                     cursor.toNextMatch(elementNamed("r"));
                     cursor.descendPath({"a"});
                     cursor.goToRoot();
                     cursor.setAttribute("standalone", "yes");
                   }),
            "<?xml standalone=\"yes\" version=\"1.0\" ?>\n<r><a /></r>\n");
}

TEST(RunXmlEditTest, AFailedEditLeavesNothingBehind) {
  XmlDocument document = parse("<r a=\"1\"><b/></r>");
  // Compared in rendered form, because rendering alone already changes how the empty b is written.
  const std::string before = renderXmlDocument(document);
  // The first two changes succeed and only the last step fails, so an unchanged document proves
  // that the earlier ones were given up as well.
  const std::optional<std::string> error = runXmlEdit(document, [](XmlCursor& cursor) {
    cursor.setAttribute("a", "2");
    cursor.removeChildren(elementNamed("b"));
    cursor.descendPath({"c"});
  });
  EXPECT_EQ(error, "No c child found");
  EXPECT_EQ(renderXmlDocument(document), before);
}

}  // namespace
}  // namespace velmo::codelite
