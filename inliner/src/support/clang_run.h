// The one place where the builder starts clang: both runs (the header
// inliner's preprocessing and the optimizer's parse) and the build of
// precompiled system headers go through runClang, so they share one command
// line, one diagnostic printer and one rule for what counts as a failure.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "llvm/ADT/IntrusiveRefCntPtr.h"
#include "llvm/ADT/StringRef.h"
#include "llvm/Support/VirtualFileSystem.h"

namespace clang {
class FrontendAction;
} // namespace clang

namespace llvm {
class raw_ostream;
} // namespace llvm

namespace velmo::internal {

/// What a run may change beyond the action and the file.
struct ClangRunSetup {
  /// A work file of the builder whose include lines the diagnostics leave
  /// out, or empty.
  std::string hiddenIncluder;
  /// When set, clang reads this text as the file at path (which need not
  /// exist) instead of the file's own bytes.
  std::optional<std::string> mainFileText;
  /// Arguments added after the builder's own options.
  std::vector<std::string> extraArguments;
  /// Files that exist for this run only, by absolute path; the bytes must
  /// outlive the run.
  std::map<std::string, llvm::StringRef> memoryFiles;
  /// The disk as clang sees it; the real file system when null.
  llvm::IntrusiveRefCntPtr<llvm::vfs::FileSystem> disk = nullptr;
  /// Where the diagnostics go; standard error when null.
  llvm::raw_ostream *diagnostics = nullptr;
  /// Whether clang's closing count of errors and warnings follows the
  /// diagnostics in that stream rather than going to standard error itself.
  bool countInStream = false;
  /// Whether only the first error and its notes are printed (and no count).
  bool firstErrorOnly = false;
};

/// Runs the action over the file at path with the builder's compile command
/// (createCompilationDatabase, syntax only). Diagnostics are printed as clang
/// prints them. True when clang ran and reported no error, including errors
/// about the command line itself.
bool runClang(const std::vector<std::string> &clangOptions,
              const std::string &path,
              std::unique_ptr<clang::FrontendAction> action,
              const ClangRunSetup &setup = ClangRunSetup());

} // namespace velmo::internal
