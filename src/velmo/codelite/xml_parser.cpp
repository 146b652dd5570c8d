#include "velmo/codelite/xml_parser.h"

#include <cstddef>
#include <pugixml.hpp>
#include <string>
#include <utility>
#include <vector>

#include "velmo/codelite/xml_text.h"

namespace velmo::codelite {
namespace {

// pugixml leaves references alone and keeps white space in attribute values;
// decodeXmlReferences expands what the reader expands and keeps the rest.
constexpr unsigned kParseOptions = (pugi::parse_full | pugi::parse_ws_pcdata) &
                                   ~pugi::parse_escapes & ~pugi::parse_wconv_attribute;

XmlAttribute attribute(const pugi::xml_attribute& source) {
  DecodedXmlText value = decodeXmlReferences(source.value());
  return {source.name(), std::move(value.text), std::move(value.references)};
}

XmlNode element(std::string name, const pugi::xml_node& source) {
  std::vector<XmlAttribute> attributes;
  for (const pugi::xml_attribute& each : source.attributes()) attributes.push_back(attribute(each));
  return makeElement(std::move(name), std::move(attributes));
}

// The node without its children.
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
    default: {
      DecodedXmlText text = decodeXmlReferences(value);
      XmlNode node = makeText(std::move(text.text));
      node.references = std::move(text.references);
      return node;
    }
  }
}

// The tree under the node, made with a stack of its own so that no depth of
// document can exhaust the call stack. Each element's children are made in
// one go, so the pointers kept to them stay valid.
std::vector<XmlNode> convertChildren(const pugi::xml_node& top) {
  XmlNode holder;
  std::vector<std::pair<pugi::xml_node, XmlNode*>> pending{{top, &holder}};
  while (!pending.empty()) {
    const auto [source, target] = pending.back();
    pending.pop_back();
    std::vector<pugi::xml_node> children;
    for (const pugi::xml_node& child : source.children()) {
      if (child.type() != pugi::node_null) children.push_back(child);
    }
    target->children.reserve(children.size());
    for (const pugi::xml_node& child : children) target->children.push_back(convert(child));
    for (std::size_t i = 0; i < children.size(); ++i) {
      if (children[i].first_child()) pending.emplace_back(children[i], &target->children[i]);
    }
  }
  return std::move(holder.children);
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
  const pugi::xml_parse_result result =
      parsed.load_buffer(text.data(), text.size(), kParseOptions, pugi::encoding_utf8);
  if (!result && result.status != pugi::status_no_document_element) {
    return unexpected(std::string(result.description()) + " at " +
                      describePosition(text, static_cast<std::size_t>(result.offset)));
  }
  return XmlDocument{convertChildren(parsed)};
}

}  // namespace velmo::codelite
