// Comparison of a stream problem's output with the expected output: line by
// line, token by token, numbers within an absolute tolerance.
#pragma once

#include <string_view>

#include "velmo/sample_tests/comparison_result.h"

namespace velmo::sample_tests {

/// Success, or Error naming the first difference ("Line 3: Token 2: Expected 5,
/// found 6", "Expected 3 line(s)"). Both texts are stripped of white space at
/// their ends and split at line feeds; a carriage return is white space inside
/// a line. Linear in the size of the texts.
ComparisonResult compareTestOutput(double tolerance, std::string_view expected,
                                   std::string_view actual);

/// Success, or Error "Token n: ..." or "Expected n token(s)".
ComparisonResult compareLine(double tolerance, std::string_view expected, std::string_view actual);

/// Success when the tokens are identical or both are numbers within the
/// tolerance (inclusive); otherwise Error "Expected <expected>, found <actual>".
ComparisonResult compareTokens(double tolerance, std::string_view expected,
                               std::string_view actual);

}  // namespace velmo::sample_tests
