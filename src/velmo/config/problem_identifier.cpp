#include "velmo/config/problem_identifier.h"

#include "velmo/config/problem_files.h"
#include "velmo/types/unicode.h"

namespace velmo::config {
namespace {

bool isControl(char32_t c) { return c < 0x20 || c == 0x7F; }

// No control character and no white space at either end.
bool isCleanText(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    const types::DecodedChar c = types::decodeUtf8At(text, pos);
    if (c.valid && isControl(c.codePoint)) return false;
    const bool atEnd = pos == 0 || pos + c.length == text.size();
    if (atEnd && c.valid && types::isWhiteSpace(c.codePoint)) return false;
    pos += c.length;
  }
  return true;
}

}  // namespace

bool isValidPageProblemId(std::string_view problemId) {
  return isPlainProblemId(problemId) &&
         problemId.find_first_of("\\%") == std::string_view::npos && isCleanText(problemId);
}

bool isValidPageFileName(std::string_view fileName) {
  return !fileName.empty() && fileName != "." &&
         fileName.find_first_of("/\\,") == std::string_view::npos &&
         fileName.find("..") == std::string_view::npos && isCleanText(fileName);
}

bool isValidRequestProblemId(std::string_view problemId) {
  return isValidPageProblemId(problemId);
}

bool isValidRequestFileName(std::string_view fileName) { return isValidPageFileName(fileName); }

}  // namespace velmo::config
