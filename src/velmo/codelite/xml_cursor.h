// A cursor on a document of the editing layer, with the moves and edit steps
// the Codelite files are changed through. Steps fail by throwing XmlEditError;
// runXmlEdit turns the first failure of an edit into its text and keeps the
// document as it was.
#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "velmo/codelite/xml_tree.h"

namespace velmo::codelite {

/// The failure of an edit step; what() is the text the edit reports.
class XmlEditError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Throws XmlEditError with the text.
[[noreturn]] void failXmlEdit(const std::string& text);

using NodePredicate = std::function<bool(const XmlNode&)>;

/// The predicate isElementNamed(name, node).
NodePredicate elementNamed(std::string name);

class XmlCursor {
 public:
  /// On the first top-level node; the document must have one and must outlive
  /// the cursor.
  explicit XmlCursor(XmlDocument& document);

  XmlNode& node() const;

  // Moves: each gives false, and leaves the cursor where it was, when it
  // cannot be made.

  /// Onto the nearest right sibling for which the predicate holds.
  bool toNextMatch(const NodePredicate& predicate);
  /// Onto the first child for which the predicate holds.
  bool toFirstMatchingChild(const NodePredicate& predicate);
  /// Onto the last child.
  bool toLastChild();
  /// Onto the parent; false on a top-level node.
  bool toParent();

  // Steps of an edit.

  /// Onto the first top-level node.
  void goToRoot();
  /// Onto the parent, or fails with the text on a top-level node.
  void goToParent(const std::string& failure = "Root doesn't have a parent");
  /// For each name in order, onto the first child element of that name
  /// (isElementNamed); fails with "No <name> child found", the name as given.
  void descendPath(std::initializer_list<std::string_view> names);
  /// Unless an attribute of the name (exact, unprefixed) already has a
  /// matching value (valuesMatch), puts name=value first and drops every other
  /// unprefixed attribute of that name; true when it changed the element. On a
  /// node that is not an element this is a programming error (std::logic_error).
  bool setAttribute(std::string_view name, std::string_view value);
  /// Drops every child for which the predicate holds; the cursor stays.
  void removeChildren(const NodePredicate& predicate);
  /// Runs the step on each child for which the predicate holds, in document
  /// order, with the cursor on that child, and ends on the element it began on
  /// (without a matching child it does not move). Whatever the step does with
  /// the cursor, the next match is looked for after the child it was given.
  void forEachChild(const NodePredicate& predicate, const std::function<void(XmlCursor&)>& step);
  /// Appends the node as the last child of the current element and moves onto
  /// it; fails with "Current node is node an Elem" on any other node.
  void insertLastChild(XmlNode node);
  /// Inserts the node as the nearest left sibling; the cursor stays on the
  /// current node.
  void insertLeftSibling(XmlNode node);

 private:
  std::vector<XmlNode>& siblings() const;

  XmlDocument* document_;
  /// Index in the forest, then in each element's children down to the node.
  std::vector<std::size_t> path_;
};

/// Runs the edit on a copy of the document, from a cursor on its first node;
/// the document takes the edited copy when the edit succeeds and stays as it
/// was otherwise. Gives the text of the first failing step. The document must
/// hold a node.
std::optional<std::string> runXmlEdit(XmlDocument& document,
                                      const std::function<void(XmlCursor&)>& edit);

}  // namespace velmo::codelite
