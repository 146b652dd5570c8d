#include "velmo/codelite/xml_tree.h"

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

}  // namespace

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
