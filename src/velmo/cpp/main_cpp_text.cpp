#include "velmo/cpp/main_cpp_text.h"

#include <cstdio>
#include <variant>

#include "velmo/cpp/signature_text.h"

namespace velmo::cpp {

namespace {

// File names reach this source from judge pages and browser extensions, so they
// are written as a literal that denotes exactly the name: a quote or a newline
// in a name cannot end the literal and add code, and a backslash stays a
// backslash instead of starting an escape. A question mark is escaped too: under
// -std=c++14, "??/" is a trigraph for a backslash. Plain names come out unchanged.
std::string stringLiteral(std::string_view text) {
  std::string literal = "\"";
  for (char c : text) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\' || c == '?') {
      literal += '\\';
      literal += c;
    } else if (byte < 0x20 || byte == 0x7f) {
      // Three octal digits always end the escape, unlike a greedy \x.
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\%03o", byte);
      literal += escape;
    } else {
      literal += c;
    }
  }
  literal += '"';
  return literal;
}

std::string inputLine(const types::InputSource& input) {
  if (const auto* file = std::get_if<types::FileInput>(&input))
    return "const char* VELMO_IN_FILE = " + stringLiteral(file->fileName) + ";";
  return "#define VELMO_STDIN 1";
}

std::string outputLine(const types::OutputTarget& output) {
  if (const auto* file = std::get_if<types::FileOutput>(&output))
    return "const char* VELMO_OUT_FILE = " + stringLiteral(file->fileName) + ";";
  return "#define VELMO_STDOUT 1";
}

}  // namespace

std::string mainCppText(const types::InputSource& input, const types::OutputTarget& output,
                        std::string_view templateText) {
  return joinLines({inputLine(input), outputLine(output), std::string(templateText)});
}

}  // namespace velmo::cpp
