/*
 * Turns a tree into text by walking it depth first, appending everything to one string. Each
 * node's start is written first; an element with children then waits on an explicit stack until
 * they are done and its end tag can follow. Text and attribute values share one escaping routine,
 * while CDATA and raw text are copied as they are.
 */
#include "velmo/codelite/xml_printer.h"

#include <cstddef>
#include <vector>

#include "velmo/codelite/xml_text.h"
#include "velmo/types/unicode.h"

namespace velmo::codelite {
namespace {

enum class EscapeContext { Text, Attribute };

// References the reader kept (listed by offset) are written as they stand.
void appendEscaped(std::string& out, std::string_view text, EscapeContext context,
                   const std::vector<std::size_t>& references) {
  // One forward pass is enough because the offsets are in ascending order.
  auto reference = references.begin();
  for (std::size_t pos = 0; pos < text.size();) {
    while (reference != references.end() && *reference < pos) ++reference;
    // A listed offset counts only if a whole reference still stands there; otherwise its "&" is
    // escaped like any other. With offset 1 listed, "a&copy;" is printed unchanged; without it,
    // the result is "a&amp;copy;".
    if (reference != references.end() && *reference == pos) {
      if (const std::size_t length = referenceLength(text, pos)) {
        out.append(text.substr(pos, length));
        pos += length;
        continue;
      }
    }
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
      // XML readers turn a literal carriage return into a line feed, so only the reference
      // survives reading.
      out += "&#13;";
    } else if (context == EscapeContext::Attribute && c == '\n') {
      // A conforming reader turns a literal line feed or tab in an attribute value into a space.
      out += "&#10;";
    } else if (context == EscapeContext::Attribute && c == '\t') {
      out += "&#9;";
    } else {
      out.append(text.substr(pos, decoded.length));
    }
    pos += decoded.length;
  }
}

// Whatever comes before an element's children, or the whole of any other
// node; true when children and an end tag are to follow.
bool appendStart(std::string& out, const XmlNode& node) {
  switch (node.kind) {
    case XmlNodeKind::Text:
      appendEscaped(out, node.text, EscapeContext::Text, node.references);
      return false;
    case XmlNodeKind::CData:
      out += "<![CDATA[";
      out += node.text;
      out += "]]>";
      return false;
    case XmlNodeKind::Raw:
      out += node.text;
      return false;
    case XmlNodeKind::Element:
      break;
  }
  out += '<';
  out += node.name;
  for (const XmlAttribute& attribute : node.attributes) {
    out += ' ';
    out += attribute.name;
    out += "=\"";
    appendEscaped(out, attribute.value, EscapeContext::Attribute, attribute.references);
    out += '"';
  }
  if (node.children.empty()) {
    out += node.name.starts_with('?') ? " ?>" : " />";
    return false;
  }
  out += '>';
  return true;
}

// Depth first with a stack of its own, so that no depth of document can
// exhaust the call stack.
void appendNode(std::string& out, const XmlNode& top) {
  struct Open {
    const XmlNode* element;
    // Index of the next child to write.
    std::size_t next;
  };
  std::vector<Open> open;
  const XmlNode* node = &top;
  while (node != nullptr) {
    if (appendStart(out, *node)) open.push_back({node, 0});
    node = nullptr;
    while (!open.empty() && node == nullptr) {
      Open& innermost = open.back();
      if (innermost.next < innermost.element->children.size()) {
        // The index moves on before the child is written, so when the walk comes back to this
        // element it continues with the following sibling.
        node = &innermost.element->children[innermost.next++];
      } else {
        out += "</";
        out += innermost.element->name;
        out += '>';
        open.pop_back();
      }
    }
  }
}

}  // namespace

std::string renderXmlDocument(const XmlDocument& document) {
  std::string out;
  for (const XmlNode& node : document.forest) {
    appendNode(out, node);
    out += '\n';
  }
  // Escaped text never contains "<", so leading top-level text is cut off, and a forest of nothing
  // but Text nodes gives an empty string.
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
