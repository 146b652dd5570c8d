// A compact text form of tag lists for the tests' tables and failure output.
#pragma once

#include <ostream>
#include <string>

#include "velmo/html/tag.h"

namespace velmo::html {

/// <name a="v">, </name>, "text", <!--comment-->, one item per line.
inline std::string describe(TagSpan tags) {
  std::string out;
  for (const Tag& tag : tags) {
    switch (tag.kind()) {
      case TagKind::Open:
        out += "<";
        out += tag.name();
        for (const Attribute& a : tag.attributes()) {
          out += " ";
          out += a.name;
          out += "=\"";
          out += a.value;
          out += "\"";
        }
        out += ">";
        break;
      case TagKind::Close:
        out += "</";
        out += tag.name();
        out += ">";
        break;
      case TagKind::Text:
        out += "\"";
        out += tag.text();
        out += "\"";
        break;
      case TagKind::Comment:
        out += "<!--";
        out += tag.text();
        out += "-->";
        break;
    }
    out += "\n";
  }
  return out;
}

inline std::string describe(const Tag& tag) { return describe(TagSpan(&tag, 1)); }

inline void PrintTo(const Tag& tag, std::ostream* os) { *os << describe(tag); }

}  // namespace velmo::html
