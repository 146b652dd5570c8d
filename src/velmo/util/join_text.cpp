/*
 * Builds text whose last line is ended too: "a" and "b" give "a\nb\n", an empty list gives "".
 */
#include "velmo/util/join_text.h"

namespace velmo::util {

std::string terminatedLine(std::string_view text) {
  std::string line(text);
  line += '\n';
  return line;
}

std::string joinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += terminatedLine(line);
  return text;
}

}  // namespace velmo::util
