// What an identifier or a file name taken from outside may be before the tool
// makes a path of it.
#pragma once

#include <string_view>

namespace velmo::config {

/// Whether a problem identifier that a judge's page gave can name the
/// problem's folder: one component directly below the root (not empty, not
/// "." or "..", no "/" or "\"), with no control character (U+0000..U+001F,
/// U+007F), no "%" and no white space at either end, so that it also reads
/// back from the configuration files unchanged.
bool isValidPageProblemId(std::string_view problemId);

/// Whether an input or output file name that a judge's page gave is a plain
/// name in the problem's folder: not empty, not ".", no "/", "\", "," or "..", no
/// control character and no white space at either end.
bool isValidPageFileName(std::string_view fileName);

/// Whether a problem identifier that a browser extension sent can name the
/// problem's folder: the rule for pages (isValidPageProblemId).
bool isValidRequestProblemId(std::string_view problemId);

/// Whether an input or output file name that a browser extension sent is a
/// plain name in the problem's folder: the rule for pages (isValidPageFileName).
bool isValidRequestFileName(std::string_view fileName);

}  // namespace velmo::config
