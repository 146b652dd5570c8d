// The text of the test program of a Topcoder problem: macros describing the method's
// signature in front of the shared C++ test template.
#pragma once

#include <string>
#include <string_view>

#include "velmo/types/problem.h"

namespace velmo::cpp {

/// "#define VELMO_TOPCODER 1", "#define VELMO_TC_RETURN_TYPE <T>", the
/// continued definition of VELMO_TC_PARAM_LIST with one
/// "    VELMO_TC_PARAM(<type>, <name>)\" line per parameter, an empty line,
/// then the template and a line feed.
std::string topcoderHarnessText(const types::TopcoderProblemDescriptor& descriptor,
                                std::string_view templateText);

}  // namespace velmo::cpp
