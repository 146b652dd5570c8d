// Comparison of a stream problem's output with the expected output: line by
// line, token by token, numbers within an absolute tolerance.
#pragma once

#include <filesystem>
#include <string_view>

#include "velmo/sample_tests/comparison_result.h"

namespace velmo::sample_tests {

/// Success, or Error naming the first difference ("Line 3: Token 2: Expected 5,
/// found 6", "Expected 3 line(s)"). Both texts are stripped of white space at
/// their ends and split at line feeds; a carriage return is white space inside
/// a line. Linear in the size of the texts.
ComparisonResult compareTestOutput(double tolerance, std::string_view expected,
                                   std::string_view actual);

/// compareTestOutput of the two files' texts, read a piece at a time so that
/// memory stays bounded whatever their sizes (a single line is held whole).
/// A file that is not UTF-8 gives Error "Expected output is not valid UTF-8:
/// byte 0xNN at offset N" (or "Output is not valid UTF-8: ..."), the expected
/// file first. A file that cannot be opened or read, or that is not a regular
/// file, throws util::IoError.
ComparisonResult compareTestOutputFiles(double tolerance, const std::filesystem::path& expected,
                                        const std::filesystem::path& actual);

/// Success, or Error "Token n: ..." or "Expected n token(s)".
ComparisonResult compareLine(double tolerance, std::string_view expected, std::string_view actual);

/// Success when the tokens are identical or both are numbers within the
/// tolerance (inclusive); otherwise Error "Expected <expected>, found <actual>".
ComparisonResult compareTokens(double tolerance, std::string_view expected,
                               std::string_view actual);

}  // namespace velmo::sample_tests
