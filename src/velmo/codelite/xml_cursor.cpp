/*
 * Moves through an XML tree and edits it in place. The position is a list of child indexes from
 * the top-level nodes down, followed afresh at each use, so it survives reallocation of the child
 * vectors. The moves that return a bool leave the cursor where it was when they fail, while
 * goToParent and descendPath raise an XmlEditError. runXmlEdit catches that error and makes an
 * edit all or nothing.
 */
#include "velmo/codelite/xml_cursor.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace velmo::codelite {

void failXmlEdit(const std::string& text) { throw XmlEditError(text); }

NodePredicate elementNamed(std::string name) {
  return [name = std::move(name)](const XmlNode& node) { return isElementNamed(name, node); };
}

// The path starts on the first top-level node and never becomes empty, which the other methods
// rely on when they read its last index.
XmlCursor::XmlCursor(XmlDocument& document) : document_(&document), path_{0} {
  if (document.forest.empty()) throw std::logic_error("XmlCursor on an empty document");
}

XmlNode& XmlCursor::node() const { return siblings()[path_.back()]; }

std::vector<XmlNode>& XmlCursor::siblings() const {
  std::vector<XmlNode>* list = &document_->forest;
  // Stops one index short of the end: for the path {1, 0, 2} the result is the children of
  // forest[1].children[0], from which node() then takes index 2.
  for (std::size_t level = 0; level + 1 < path_.size(); ++level) {
    list = &(*list)[path_[level]].children;
  }
  return *list;
}

bool XmlCursor::toNextMatch(const NodePredicate& predicate) {
  const std::vector<XmlNode>& list = siblings();
  // The current node itself is not tested, which lets forEachChild go on from one match to the
  // next.
  for (std::size_t i = path_.back() + 1; i < list.size(); ++i) {
    if (predicate(list[i])) {
      path_.back() = i;
      return true;
    }
  }
  return false;
}

bool XmlCursor::toFirstMatchingChild(const NodePredicate& predicate) {
  const std::vector<XmlNode>& children = node().children;
  const auto match = std::find_if(children.begin(), children.end(), predicate);
  if (match == children.end()) return false;
  path_.push_back(static_cast<std::size_t>(std::distance(children.begin(), match)));
  return true;
}

bool XmlCursor::toLastChild() {
  const std::vector<XmlNode>& children = node().children;
  if (children.empty()) return false;
  path_.push_back(children.size() - 1);
  return true;
}

bool XmlCursor::toParent() {
  // A path of length one is a top-level node, which has no parent; removing its index would leave
  // the path empty.
  if (path_.size() == 1) return false;
  path_.pop_back();
  return true;
}

void XmlCursor::goToRoot() { path_.assign(1, 0); }

void XmlCursor::goToParent(const std::string& failure) {
  if (!toParent()) failXmlEdit(failure);
}

// Each name is looked up below the one before, and the first matching child is taken without
// trying later ones. On failure the cursor stays at the last level it reached.
void XmlCursor::descendPath(std::initializer_list<std::string_view> names) {
  for (std::string_view name : names) {
    if (!toFirstMatchingChild(elementNamed(std::string(name)))) {
      failXmlEdit("No " + std::string(name) + " child found");
    }
  }
}

bool XmlCursor::setAttribute(std::string_view name, std::string_view value) {
  XmlNode& element = node();
  if (element.kind != XmlNodeKind::Element)
    throw std::logic_error("Only Element can have attributes");
  if (hasAttributeValue(name, value, element)) return false;
  // The new value goes to the front and replaces every attribute of that name, while the others
  // keep their order: setting b=3 on a=1 b=2 gives b=3 a=1.
  std::vector<XmlAttribute> attributes{{std::string(name), std::string(value)}};
  for (XmlAttribute& attribute : element.attributes) {
    if (attribute.name != name) attributes.push_back(std::move(attribute));
  }
  element.attributes = std::move(attributes);
  return true;
}

void XmlCursor::removeChildren(const NodePredicate& predicate) {
  std::erase_if(node().children, predicate);
}

void XmlCursor::forEachChild(const NodePredicate& predicate,
                             const std::function<void(XmlCursor&)>& step) {
  if (!toFirstMatchingChild(predicate)) return;
  for (;;) {
    // The step may leave the cursor anywhere, because the saved path is put back after it. It must
    // not add or remove siblings ahead of the current child, or the saved index would name a
    // different node.
    const std::vector<std::size_t> child = path_;
    step(*this);
    path_ = child;
    if (!toNextMatch(predicate)) break;
  }
  goToParent();
}

void XmlCursor::insertLastChild(XmlNode node) {
  XmlNode& element = this->node();
  if (element.kind != XmlNodeKind::Element) failXmlEdit("Current node is node an Elem");
  element.children.push_back(std::move(node));
  if (!toLastChild()) failXmlEdit("insertLastChild: couldn't move to inserted child");
}

void XmlCursor::insertLeftSibling(XmlNode node) {
  std::vector<XmlNode>& list = siblings();
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(path_.back()), std::move(node));
  // The insertion pushed the current node one place on, so the index follows it: with the cursor
  // at 2, the new node takes 2 and the cursor moves to 3.
  ++path_.back();
}

// The edit works on a copy, so one that fails halfway leaves the caller's document untouched. Only
// XmlEditError becomes a returned text; a std::logic_error, such as the one for an empty document,
// passes through to the caller.
std::optional<std::string> runXmlEdit(XmlDocument& document,
                                      const std::function<void(XmlCursor&)>& edit) {
  XmlDocument copy = document;
  try {
    XmlCursor cursor(copy);
    edit(cursor);
  } catch (const XmlEditError& error) {
    return std::string(error.what());
  }
  document = std::move(copy);
  return std::nullopt;
}

}  // namespace velmo::codelite
