/*
 * Writes a small C# class whose two string constants name the input and output files, with null
 * where a side is not a file. Names pass through csharpStringContent, which escapes what would end
 * a literal or its line and copies the rest. It steps through the text by decoded UTF-8
 * characters, so a multi-byte character is handled as a whole.
 */
#include "velmo/csharp/csharp_constants_text.h"

#include <cstdio>
#include <variant>

#include "velmo/types/unicode.h"
#include "velmo/util/join_text.h"

namespace velmo::csharp {
namespace {

// U+0085, U+2028 and U+2029 are here because C# counts them as line terminators, which a regular
// string literal must not contain.
bool needsUnicodeEscape(char32_t c) {
  return c < 0x20 || c == 0x7F || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// File names reach main.cs from judge pages and browser extensions: a name
// must not be able to end the literal or the line and add code.
std::string constantValue(const std::string* fileName) {
  if (fileName == nullptr) return "null";
  std::string literal = "\"";
  literal += csharpStringContent(*fileName);
  literal += '"';
  return literal;
}

// The pointer leads into the argument itself, so it must not outlive it.
const std::string* inputFileName(const types::InputSource& input) {
  const auto* file = std::get_if<types::FileInput>(&input);
  return file != nullptr ? &file->fileName : nullptr;
}

const std::string* outputFileName(const types::OutputTarget& output) {
  const auto* file = std::get_if<types::FileOutput>(&output);
  return file != nullptr ? &file->fileName : nullptr;
}

}  // namespace

std::string csharpConstantsClass(const types::InputSource& input,
                                 const types::OutputTarget& output) {
  return util::joinLines({
      "class VelmoConstants {",
      "    public const string InputFile = " + constantValue(inputFileName(input)) + ";",
      "    public const string OutputFile = " + constantValue(outputFileName(output)) + ";",
      "}",
  });
}

std::string csharpStringContent(std::string_view text) {
  std::string content;
  for (std::size_t pos = 0; pos < text.size();) {
    const types::DecodedChar c = types::decodeUtf8At(text, pos);
    if (c.codePoint == '\\' || c.codePoint == '"') {
      content += '\\';
      content += static_cast<char>(c.codePoint);
    } else if (c.codePoint == '\n') {
      content += "\\n";
    } else if (c.codePoint == '\r') {
      content += "\\r";
    } else if (c.valid && needsUnicodeEscape(c.codePoint)) {
      // Exactly four hex digits, unlike the variable-length \x.
      char escape[7];
      std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(c.codePoint));
      content += escape;
    } else {
      content.append(text.substr(pos, c.length));
    }
    // Progress depends on a decoded length of at least one.
    pos += c.length;
  }
  return content;
}

}  // namespace velmo::csharp
