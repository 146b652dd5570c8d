// The XML tree the Codelite files are edited as: elements, text of three
// kinds, and the name and attribute matching every edit relies on.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmo::codelite {

struct XmlAttribute {
  /// The qualified name as written: "local" or "prefix:local".
  std::string name;
  std::string value;
};

enum class XmlNodeKind {
  Element,
  /// Character data, escaped when printed.
  Text,
  /// A CDATA section.
  CData,
  /// Printed unchanged: comments, processing instructions and the document
  /// type declaration of a parsed file keep their source form this way.
  Raw,
};

struct XmlNode {
  XmlNodeKind kind = XmlNodeKind::Text;
  /// Elements: the qualified name. The XML declaration is the element "?xml"
  /// whose attributes are its pseudo-attributes.
  std::string name;
  std::vector<XmlAttribute> attributes;
  std::vector<XmlNode> children;
  /// The characters of the three text kinds (entities decoded for Text).
  std::string text;
};

/// A document is its forest: the top-level nodes in document order.
struct XmlDocument {
  std::vector<XmlNode> forest;
};

/// An element with an unqualified name and the attributes in the order given.
XmlNode makeElement(std::string name, std::vector<XmlAttribute> attributes = {});

/// A text node (escaped when printed).
XmlNode makeText(std::string text);

/// A text node printed unchanged.
XmlNode rawTextNode(std::string text);

/// The part of a qualified name after its prefix.
std::string_view localName(std::string_view qualifiedName);

/// Whether the node is an element whose local name equals the name once both
/// are lower-cased (simple Unicode mapping); the prefix is ignored.
bool isElementNamed(std::string_view name, const XmlNode& node);

/// Whether two values are equal once both are lower-cased.
bool valuesMatch(std::string_view a, std::string_view b);

/// The value of the first unprefixed attribute whose name equals the name
/// exactly; nothing for a missing attribute or a node that is not an element.
std::optional<std::string> getAttribute(std::string_view name, const XmlNode& node);

/// Whether getAttribute finds a value that matches the given one (valuesMatch).
bool hasAttributeValue(std::string_view name, std::string_view value, const XmlNode& node);

}  // namespace velmo::codelite
