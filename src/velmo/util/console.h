// Console output: every message of the tool goes to standard output.
#pragma once

#include <string_view>

namespace velmo::util {

/// Writes the text and a line feed to standard output.
void putTextLn(std::string_view text);

}  // namespace velmo::util
