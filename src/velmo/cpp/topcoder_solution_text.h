// The text of the solution file of a Topcoder problem: the user's template, a class with
// the method to write, and the bridge function `solve` the test program calls.
#pragma once

#include <string>
#include <string_view>

#include "velmo/types/problem.h"

namespace velmo::cpp {

/// The template and a line feed, the class skeleton whose method returns a
/// default value and is marked "/// velmo keep", two empty lines, then
/// `T solve(<parameters>, int)` calling the method on a local instance.
std::string topcoderSolutionText(const types::TopcoderProblemDescriptor& descriptor,
                                 std::string_view templateText);

}  // namespace velmo::cpp
