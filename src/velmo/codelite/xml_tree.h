// The XML tree the Codelite files are edited as: elements, text of three
// kinds, and the name and attribute matching every edit relies on.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmo::codelite {

struct XmlAttribute {
  /// The qualified name as written: "local" or "prefix:local".
  std::string name;
  std::string value;
  /// Where the value holds an entity reference the reader did not expand
  /// (one the file declares, or "&copy;"): the offsets of their "&", in
  /// order. Each is printed as it stands rather than escaped.
  std::vector<std::size_t> references = {};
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

/// Copying, moving and destroying a node walk its tree without recursion, so a
/// document of any depth is safe (a new member must be copied in the copy
/// constructor).
struct XmlNode {
  XmlNode() = default;
  XmlNode(const XmlNode& other);
  XmlNode(XmlNode&& other) noexcept = default;
  XmlNode& operator=(const XmlNode& other);
  XmlNode& operator=(XmlNode&& other) noexcept = default;
  ~XmlNode();

  XmlNodeKind kind = XmlNodeKind::Text;
  /// Elements: the qualified name. The XML declaration is the element "?xml"
  /// whose attributes are its pseudo-attributes.
  std::string name;
  std::vector<XmlAttribute> attributes;
  std::vector<XmlNode> children;
  /// The characters of the three text kinds (entities decoded for Text).
  std::string text;
  /// Text: the unexpanded entity references in it, as for an attribute value.
  std::vector<std::size_t> references = {};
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
