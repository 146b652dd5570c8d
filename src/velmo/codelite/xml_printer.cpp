#include "velmo/codelite/xml_printer.h"

#include <cstddef>

#include "velmo/types/unicode.h"

namespace velmo::codelite {
namespace {

bool isXmlChar(char32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

enum class EscapeContext { Text, Attribute };

void appendEscaped(std::string& out, std::string_view text, EscapeContext context) {
  for (std::size_t pos = 0; pos < text.size();) {
    const types::DecodedChar decoded = types::decodeUtf8At(text, pos);
    const char32_t c = decoded.codePoint;
    if (!decoded.valid || !isXmlChar(c)) {
      types::appendUtf8(out, U'\uFFFD');
    } else if (c == '&') {
      out += "&amp;";
    } else if (c == '<') {
      out += "&lt;";
    } else if (c == '>') {
      out += "&gt;";
    } else if (c == '"') {
      out += "&quot;";
    } else if (c == '\'') {
      out += "&#39;";
    } else if (c == '\r') {
      out += "&#13;";
    } else if (context == EscapeContext::Attribute && c == '\n') {
      out += "&#10;";
    } else if (context == EscapeContext::Attribute && c == '\t') {
      out += "&#9;";
    } else {
      out.append(text.substr(pos, decoded.length));
    }
    pos += decoded.length;
  }
}

void appendNode(std::string& out, const XmlNode& node) {
  switch (node.kind) {
    case XmlNodeKind::Text:
      appendEscaped(out, node.text, EscapeContext::Text);
      return;
    case XmlNodeKind::CData:
      out += "<![CDATA[";
      out += node.text;
      out += "]]>";
      return;
    case XmlNodeKind::Raw:
      out += node.text;
      return;
    case XmlNodeKind::Element:
      break;
  }
  out += '<';
  out += node.name;
  for (const XmlAttribute& attribute : node.attributes) {
    out += ' ';
    out += attribute.name;
    out += "=\"";
    appendEscaped(out, attribute.value, EscapeContext::Attribute);
    out += '"';
  }
  if (node.children.empty()) {
    out += node.name.starts_with('?') ? " ?>" : " />";
    return;
  }
  out += '>';
  for (const XmlNode& child : node.children) appendNode(out, child);
  out += "</";
  out += node.name;
  out += '>';
}

}  // namespace

std::string renderXmlDocument(const XmlDocument& document) {
  std::string out;
  for (const XmlNode& node : document.forest) {
    appendNode(out, node);
    out += '\n';
  }
  const std::size_t first = out.find('<');
  if (first == std::string::npos) return "";
  return out.substr(first);
}

bool isXmlCharacterData(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    const types::DecodedChar decoded = types::decodeUtf8At(text, pos);
    if (!decoded.valid || !isXmlChar(decoded.codePoint)) return false;
    pos += decoded.length;
  }
  return true;
}

}  // namespace velmo::codelite
