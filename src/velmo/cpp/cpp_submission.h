// The submission of the cpp language: the solution, main.cpp of a stream
// problem and the library sources, made into one self-contained file by the
// C++ submission builder.
#pragma once

#include <string>

#include "velmo/cpp/inliner_binding.h"

namespace velmo::config {
class Context;
}

namespace velmo::cpp {

/// Reads cpp.clang_options, cpp.keep_macros and cpp.max_consequent_empty_lines
/// of velmo.ini and the problem's type (in this order, so the first failure is
/// the first of these), hands <id>.cpp, main.cpp for a stream problem and the
/// library sources to the builder, which writes <root>/<id>/submission.cpp,
/// and copies that file to <root>/submission.cpp. A non-zero builder result
/// stops the command with "C++ inliner failed with error code N" and copies
/// nothing, so the root copy of an earlier success stays.
void inlineCpp(config::Context& context, const std::string& problemId);

/// inlineCpp with another entry in place of the builder's.
void inlineCppWithEntry(config::Context& context, const std::string& problemId, InlinerEntry entry);

}  // namespace velmo::cpp
