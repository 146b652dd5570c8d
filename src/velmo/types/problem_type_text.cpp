/*
 * Converts problem types between their records and the one-line, comma-separated text that stores
 * them. The prefix decides the form: a Topcoder text is split, parsed value by value and then
 * checked as a whole signature, while anything else must be a stream text. File names are
 * normalised on reading and again on writing, so equal paths with doubled slashes end up in one
 * form. Reading reports failure through its result, with an empty error for a text of neither
 * form.
 */
#include "velmo/types/problem_type_text.h"

#include <vector>

#include "velmo/types/topcoder_signature.h"
#include "velmo/types/topcoder_text.h"
#include "velmo/types/unicode.h"

namespace velmo::types {
namespace {

constexpr std::string_view kTopcoderPrefix = "topcoder,";

std::vector<std::string_view> splitAtCommas(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    parts.push_back(text.substr(start, comma - start));
    if (comma == std::string_view::npos) return parts;
    start = comma + 1;
  }
}

Result<ProblemType> readTopcoder(std::string_view text) {
  const std::vector<std::string_view> parts = splitAtCommas(text);
  // The class name and the method are required; parameters may be absent. Parts are not trimmed
  // here, unlike those of a stream text.
  if (parts.size() < 3) return unexpected(std::string());
  TopcoderProblemDescriptor descriptor;
  descriptor.tcClassName = std::string(parts[1]);
  for (std::size_t i = 2; i < parts.size(); ++i) {
    std::optional<TopcoderValue> value = parseTopcoderValue(parts[i]);
    if (!value) return unexpected(std::string());
    // Part 2 is the method itself; later parts are its parameters, in order.
    if (i == 2) {
      descriptor.tcMethod = std::move(*value);
    } else {
      descriptor.tcMethodParameters.push_back(std::move(*value));
    }
  }
  // The names go into generated code as they are: a signature whose names
  // could change what that code says is no signature at all.
  if (std::optional<std::string> error = topcoderSignatureError(descriptor)) {
    return unexpected(std::move(*error));
  }
  return ProblemType(Topcoder{std::move(descriptor)});
}

/// A file name that problem.ini could not give back whole: a control
/// character (a line feed would cut it) or bytes that are not UTF-8.
bool isUnstorableFileName(std::string_view name) {
  for (char c : name) {
    // The cast matters where char is signed: bytes from 0x80 up would be negative and pass for
    // control characters.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
  }
  return findInvalidUtf8(name).has_value();
}

std::optional<ProblemType> parseStream(std::string_view text) {
  const std::vector<std::string> parts = splitAndTrimList(text);
  // A comma inside a file name makes a fourth part, so such a text is refused.
  if (parts.size() != 3 || parts[0] != "file") return std::nullopt;
  if (isUnstorableFileName(parts[1]) || isUnstorableFileName(parts[2])) return std::nullopt;
  InputSource input = StdIn{};
  // Only the exact word stands for the standard stream, and only in its own position: "stdin" as
  // the output is an ordinary file name, and "./stdin" reads from a file.
  if (parts[1] != "stdin") input = FileInput{normalizeFileNameText(parts[1])};
  OutputTarget output = StdOut{};
  if (parts[2] != "stdout") output = FileOutput{normalizeFileNameText(parts[2])};
  return Stream{std::move(input), std::move(output)};
}

}  // namespace

Result<ProblemType> readProblemType(std::string_view text) {
  // A text with this prefix is never tried as a stream, so the reason for refusing its signature
  // is not lost.
  if (text.starts_with(kTopcoderPrefix)) return readTopcoder(text);
  std::optional<ProblemType> stream = parseStream(text);
  if (!stream) return unexpected(std::string());
  return std::move(*stream);
}

std::optional<ProblemType> parseProblemType(std::string_view text) {
  Result<ProblemType> type = readProblemType(text);
  if (!type) return std::nullopt;
  return std::move(type).value();
}

std::string normalizeFileNameText(std::string_view text) {
  // Without this return, the single empty component would be taken for a leading slash and give
  // "/".
  if (text.empty()) return "";
  std::vector<std::string_view> components;
  std::size_t start = 0;
  for (;;) {
    const std::size_t slash = text.find('/', start);
    components.push_back(text.substr(start, slash - start));
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  std::string out;
  std::size_t first = 0;
  // An empty first component means the text began with a slash. It is written here and skipped
  // below, so "/a//b" becomes "/a/b".
  if (components.front().empty()) {
    out += '/';
    first = 1;
  }
  std::string_view fileName = components.back();
  // The last component is kept out of the loop because it gets no slash: "a/b" ends in "b", while
  // "a/" ends in an empty name and keeps its slash.
  const std::size_t directoriesEnd = components.size() - 1;
  for (std::size_t i = first; i < directoriesEnd; ++i) {
    if (components[i].empty()) continue;
    out += components[i];
    out += '/';
  }
  out += fileName;
  // "." and ".." name directories, never a file.
  if (fileName == "." || fileName == "..") out += '/';
  return out;
}

std::string Option<ProblemType>::toString(const ProblemType& type) {
  if (const auto* topcoder = std::get_if<Topcoder>(&type)) {
    const TopcoderProblemDescriptor& d = topcoder->descriptor;
    std::string text = "topcoder,";
    text += d.tcClassName;
    text += ',';
    text += Option<TopcoderValue>::toString(d.tcMethod);
    for (const TopcoderValue& parameter : d.tcMethodParameters) {
      text += ',';
      text += Option<TopcoderValue>::toString(parameter);
    }
    return text;
  }
  const auto& stream = std::get<Stream>(type);
  std::string text = "file,";
  if (const auto* file = std::get_if<FileInput>(&stream.input)) {
    // Normalised again because a record built in code may hold a name that never went through
    // parsing.
    text += normalizeFileNameText(file->fileName);
  } else {
    text += "stdin";
  }
  text += ',';
  if (const auto* file = std::get_if<FileOutput>(&stream.output)) {
    text += normalizeFileNameText(file->fileName);
  } else {
    text += "stdout";
  }
  return text;
}

}  // namespace velmo::types
