// The one place where the builder starts clang: both runs (the header
// inliner's preprocessing and the optimizer's parse) go through runClang, so
// they share one command line, one diagnostic printer and one rule for what
// counts as a failure.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace clang {
class FrontendAction;
} // namespace clang

namespace velmo::internal {

/// Runs the action over the file at path with the builder's compile command
/// (createCompilationDatabase, syntax only). Diagnostics go to standard error
/// as clang prints them, except that the include lines of hiddenIncluder (a
/// work file of the builder, or empty) are left out. True when clang ran and
/// reported no error, including errors about the command line itself. With
/// mainFileText, clang reads that text as the file at path (which need not
/// exist) instead of the file's own bytes.
bool runClang(const std::vector<std::string> &clangOptions,
              const std::string &path,
              std::unique_ptr<clang::FrontendAction> action,
              const std::string &hiddenIncluder = {},
              const std::optional<std::string> &mainFileText = std::nullopt);

} // namespace velmo::internal
