// The header inliner: one clang run over the concatenated sources that gives
// back their text with every user header inlined at its first inclusion.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "inline/line_markers.h"
#include "preamble/preamble_plan.h"

namespace velmo::internal {

/// Inlines user headers into one file. A user header (the main file's
/// neighbours, -I directories) is replaced by its own rebuilt text the first
/// time it is included and by nothing afterwards; a system header (-isystem
/// and built-in directories) keeps its #include line the first time. Text
/// between directives is copied byte for byte; directives in blocks that are
/// inactive for this run stay as text.
class InlinerStage {
public:
  explicit InlinerStage(std::vector<std::string> clangOptions);

  /// Returns the rebuilt text of the file at path. Throws std::runtime_error
  /// "Compilation error" when clang fails on it (clang has printed why) and
  /// std::logic_error "Velmo inliner error" when its text cannot be rebuilt.
  std::string run(const std::string &path);

  /// The inputs' texts one after the other, each followed by a line feed, as
  /// if each were included in turn from a list at listPath (which is never
  /// written): every input's quoted includes are looked up from its own
  /// folder first, as a compiler does. Markers name each input's and each
  /// inlined header's lines. Throws as run does.
  MarkedText runOnInputs(const std::vector<std::string> &inputs,
                         const std::string &listPath);

  /// Guard macros the runs put around the copies of headers inlined more
  /// than once; a submission's blocks that test them must stay.
  const std::vector<std::string> &guardMacros() const { return guards; }

  /// Which system headers of the last run's program may come precompiled.
  const PreamblePlan &preamblePlan() const { return plan; }

private:
  std::vector<std::string> clangOptions;
  std::set<std::string> includedFiles;
  MarkedText runMarked(const std::string &path,
                       const std::optional<std::string> &mainFileText);

  std::vector<std::string> results;
  std::vector<std::string> guards;
  PreamblePlan plan;
};

} // namespace velmo::internal
