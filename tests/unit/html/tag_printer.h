// A compact text form of tag lists for the tests' tables and failure output.
#pragma once

#include <ostream>
#include <string>

#include "velmo/html/tag.h"

namespace velmo::html {

/// <name a="v">, </name>, "text", <!--comment-->, one item per line.
inline std::string describe(const Tags& tags) {
  std::string out;
  for (const Tag& tag : tags) {
    switch (tag.kind) {
      case TagKind::Open:
        out += "<" + tag.name;
        for (const Attribute& a : tag.attributes) out += " " + a.name + "=\"" + a.value + "\"";
        out += ">";
        break;
      case TagKind::Close:
        out += "</" + tag.name + ">";
        break;
      case TagKind::Text:
        out += "\"" + tag.text + "\"";
        break;
      case TagKind::Comment:
        out += "<!--" + tag.text + "-->";
        break;
      case TagKind::Warning:
        out += "warning " + tag.text;
        break;
      case TagKind::Position:
        out += "position " + std::to_string(tag.row) + ":" + std::to_string(tag.column);
        break;
    }
    out += "\n";
  }
  return out;
}

inline void PrintTo(const Tag& tag, std::ostream* os) { *os << describe({tag}); }

}  // namespace velmo::html
