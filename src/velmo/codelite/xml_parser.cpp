#include "velmo/codelite/xml_parser.h"

#include <cstddef>
#include <pugixml.hpp>
#include <string>

namespace velmo::codelite {
namespace {

XmlNode convert(const pugi::xml_node& source);

std::vector<XmlNode> convertChildren(const pugi::xml_node& parent) {
  std::vector<XmlNode> nodes;
  for (const pugi::xml_node& child : parent.children()) {
    if (child.type() != pugi::node_null) nodes.push_back(convert(child));
  }
  return nodes;
}

XmlNode element(std::string name, const pugi::xml_node& source) {
  std::vector<XmlAttribute> attributes;
  for (const pugi::xml_attribute& attribute : source.attributes()) {
    attributes.push_back({attribute.name(), attribute.value()});
  }
  XmlNode node = makeElement(std::move(name), std::move(attributes));
  node.children = convertChildren(source);
  return node;
}

XmlNode convert(const pugi::xml_node& source) {
  const std::string value = source.value();
  switch (source.type()) {
    case pugi::node_element:
      return element(source.name(), source);
    case pugi::node_declaration:
      return element(std::string("?") + source.name(), source);
    case pugi::node_cdata: {
      XmlNode node = makeText(value);
      node.kind = XmlNodeKind::CData;
      return node;
    }
    case pugi::node_comment:
      return rawTextNode("<!--" + value + "-->");
    case pugi::node_pi:
      return rawTextNode(std::string("<?") + source.name() + (value.empty() ? "" : " " + value) +
                         "?>");
    case pugi::node_doctype:
      return rawTextNode("<!DOCTYPE " + value + ">");
    default:
      return makeText(value);
  }
}

/// "line L, column C" of a byte offset, both counted from 1, the column in
/// characters.
std::string describePosition(std::string_view text, std::size_t offset) {
  std::size_t line = 1;
  std::size_t column = 1;
  for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == '\n') {
      ++line;
      column = 1;
    } else if ((byte & 0xC0) != 0x80) {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

}  // namespace

Result<XmlDocument> parseXmlDocument(std::string_view text) {
  pugi::xml_document parsed;
  const pugi::xml_parse_result result = parsed.load_buffer(
      text.data(), text.size(), pugi::parse_full | pugi::parse_ws_pcdata, pugi::encoding_utf8);
  if (!result && result.status != pugi::status_no_document_element) {
    return unexpected(std::string(result.description()) + " at " +
                      describePosition(text, static_cast<std::size_t>(result.offset)));
  }
  return XmlDocument{convertChildren(parsed)};
}

}  // namespace velmo::codelite
