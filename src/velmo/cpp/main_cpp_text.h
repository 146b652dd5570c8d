// The text of main.cpp of a stream problem: where the program reads and writes, then the
// user's main template.
#pragma once

#include <string>
#include <string_view>

#include "velmo/types/problem.h"

namespace velmo::cpp {

/// "#define VELMO_STDIN 1" or `const char* VELMO_IN_FILE = "<name>";`, the
/// same for the output, then the template; each of the three followed by a
/// line feed.
std::string mainCppText(const types::InputSource& input, const types::OutputTarget& output,
                        std::string_view templateText);

}  // namespace velmo::cpp
