// Precompiled system headers for the optimizer's parse: built from a plan,
// kept in the workspace's cache, and used only where they leave the parse as
// it would be without them.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "llvm/Support/MemoryBuffer.h"

#include "preamble/preamble_plan.h"

namespace velmo::internal {

/// Precompiled headers ready for one parse.
struct ReadyPreamble {
  /// Owns the bytes that pch points into.
  std::unique_ptr<llvm::MemoryBuffer> storage;
  llvm::StringRef pch;
  /// The path at which the parse finds pch; nothing is there on disk.
  std::string path;
  /// The include lines they were built from, and the path they had then:
  /// clang looks that file up again when it reads them.
  std::string sourcePath;
  std::string sourceText;
  /// The plan's headers that the program includes after code of its own.
  std::vector<std::string> lateHeaders;
  /// Every word the headers spell and the macros they leave defined; the
  /// views point into storage or names.
  std::unordered_set<std::string_view> spelledNames;
  std::unordered_set<std::string_view> headerMacros;
  std::vector<std::string> names;

  /// Whether these headers come precompiled for a program of that plan as
  /// they would when it was built or found for it: the same include lines,
  /// and the plan sound for them.
  bool appliesTo(const PreamblePlan &plan) const;
};

/// Where the cache lives: a folder of entries and the lock file that
/// guards writes to it.
struct PreambleCacheLocation {
  std::string folder;
  std::string lockFile;
};

/// True when parsing the program after headers that spell exactly
/// spelledNames and leave headerMacros defined gives what parsing it alone
/// gives: no macro the program sets before its last planned header is a
/// name the headers spell (they would see it), no name that its directives
/// and code read as no macro before then is one the headers leave defined
/// (it would be a macro already), and the counter macro is not read before
/// then.
bool isPlanSound(const PreamblePlan &plan,
                 const std::unordered_set<std::string_view> &spelledNames,
                 const std::unordered_set<std::string_view> &headerMacros);

/// Whether the plan may come precompiled at all: it names headers, and the
/// options include no file of their own (it would come twice).
bool canPrecompile(const PreambleCacheLocation &cache,
                   const std::vector<std::string> &clangOptions,
                   const PreamblePlan &plan);

/// What the cache holds for the plan.
struct CachedPreamble {
  /// Whether there is a good entry at all; a run without one builds it.
  bool found = false;
  /// The headers ready for the parse, when the entry is sound for the plan.
  std::optional<ReadyPreamble> ready;
};

/// The cache's entry for the plan, checked.
CachedPreamble findPreamble(const PreambleCacheLocation &cache,
                            const std::vector<std::string> &clangOptions,
                            const PreamblePlan &plan);

/// Precompiles the plan's headers and stores them in the cache for the next
/// runs; the headers ready for this run's parse when the plan is sound for
/// them. Prints nothing; headers that do not build give nullopt and are not
/// stored.
std::optional<ReadyPreamble>
buildPreamble(const PreambleCacheLocation &cache,
              const std::vector<std::string> &clangOptions,
              const PreamblePlan &plan);

} // namespace velmo::internal
