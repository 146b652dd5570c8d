#include "velmo/codelite/xml_tree.h"

#include <iterator>
#include <utility>

#include "velmo/types/unicode.h"

namespace velmo::codelite {
namespace {

bool isUnprefixed(std::string_view name) { return name.find(':') == std::string_view::npos; }

const XmlAttribute* findAttribute(std::string_view name, const XmlNode& node) {
  if (node.kind != XmlNodeKind::Element) return nullptr;
  for (const XmlAttribute& attribute : node.attributes) {
    if (attribute.name == name && isUnprefixed(attribute.name)) return &attribute;
  }
  return nullptr;
}

// The node without its children.
XmlNode shallowCopy(const XmlNode& node) {
  XmlNode copy;
  copy.kind = node.kind;
  copy.name = node.name;
  copy.attributes = node.attributes;
  copy.text = node.text;
  copy.references = node.references;
  return copy;
}

}  // namespace

XmlNode::XmlNode(const XmlNode& other) : XmlNode(shallowCopy(other)) {
  // Each copied element's children are made in one go, so the pointers kept
  // to them stay valid while their own children are made later.
  std::vector<std::pair<const XmlNode*, XmlNode*>> pending{{&other, this}};
  while (!pending.empty()) {
    const auto [source, target] = pending.back();
    pending.pop_back();
    target->children.reserve(source->children.size());
    for (const XmlNode& child : source->children) target->children.push_back(shallowCopy(child));
    for (std::size_t i = 0; i < source->children.size(); ++i) {
      if (!source->children[i].children.empty()) {
        pending.emplace_back(&source->children[i], &target->children[i]);
      }
    }
  }
}

XmlNode& XmlNode::operator=(const XmlNode& other) {
  if (this != &other) *this = XmlNode(other);
  return *this;
}

XmlNode::~XmlNode() {
  // Children are taken out of their parents before they end, so no
  // destructor runs inside another one more than a level deep.
  if (children.empty()) return;
  std::vector<XmlNode> pending = std::move(children);
  while (!pending.empty()) {
    std::vector<XmlNode> grandchildren = std::move(pending.back().children);
    pending.pop_back();
    try {
      pending.insert(pending.end(), std::make_move_iterator(grandchildren.begin()),
                     std::make_move_iterator(grandchildren.end()));
    } catch (...) {
      // Out of memory: these end nested, as they would have without the loop.
    }
  }
}

XmlNode makeElement(std::string name, std::vector<XmlAttribute> attributes) {
  XmlNode node;
  node.kind = XmlNodeKind::Element;
  node.name = std::move(name);
  node.attributes = std::move(attributes);
  return node;
}

XmlNode makeText(std::string text) {
  XmlNode node;
  node.kind = XmlNodeKind::Text;
  node.text = std::move(text);
  return node;
}

XmlNode rawTextNode(std::string text) {
  XmlNode node;
  node.kind = XmlNodeKind::Raw;
  node.text = std::move(text);
  return node;
}

std::string_view localName(std::string_view qualifiedName) {
  const std::size_t colon = qualifiedName.find(':');
  return colon == std::string_view::npos ? qualifiedName : qualifiedName.substr(colon + 1);
}

bool isElementNamed(std::string_view name, const XmlNode& node) {
  return node.kind == XmlNodeKind::Element && valuesMatch(localName(node.name), name);
}

bool valuesMatch(std::string_view a, std::string_view b) {
  return types::toLowerSimple(a) == types::toLowerSimple(b);
}

std::optional<std::string> getAttribute(std::string_view name, const XmlNode& node) {
  if (const XmlAttribute* attribute = findAttribute(name, node)) return attribute->value;
  return std::nullopt;
}

bool hasAttributeValue(std::string_view name, std::string_view value, const XmlNode& node) {
  const XmlAttribute* attribute = findAttribute(name, node);
  return attribute != nullptr && valuesMatch(attribute->value, value);
}

}  // namespace velmo::codelite
