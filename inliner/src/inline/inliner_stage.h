// The header inliner: one clang run over the concatenated sources that gives
// back their text with every user header inlined where the preprocessor
// reads it, and where a branch that this run skips includes it.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "inline/line_markers.h"
#include "inline/track_macro.h"
#include "preamble/preamble_plan.h"

namespace velmo::internal {

/// Inlines user headers into one file. A user header (the main file's
/// neighbours, -I directories) is replaced by its own rebuilt text each time
/// the preprocessor reads it (once for "#pragma once" or an include guard,
/// and at every inclusion otherwise); a system header (-isystem and built-in
/// directories) keeps its #include line the first time. Text between
/// directives is copied byte for byte, without a byte-order mark at the
/// start of a file; directives in blocks that are inactive for this run stay
/// as text, but a user header included in a skipped branch of a block that
/// tests one of keepMacros gets its own copy there.
class InlinerStage {
public:
  explicit InlinerStage(std::vector<std::string> clangOptions,
                        std::set<std::string> keepMacros = {});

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
  /// than once, and the include guards of such headers; a submission's
  /// blocks that test them must stay.
  const std::vector<std::string> &guardMacros() const { return guards; }

  /// Which system headers of the last run's program may come precompiled.
  const PreamblePlan &preamblePlan() const { return plan; }

private:
  std::vector<std::string> clangOptions;
  std::set<std::string> keepMacros;
  std::set<std::string> includedFiles;
  /// The main file of the current run, where the runs for skipped branches
  /// read their list too.
  std::string mainPath;
  MarkedText runMarked(const std::string &path,
                       const std::optional<std::string> &mainFileText);
  std::optional<MarkedText>
  rebuildForSkippedBranch(const std::string &path, const InclusionState &outer);
  void prepare(InclusionState &state, ProgramHeaders &headers);

  std::vector<std::string> results;
  std::vector<std::string> guards;
  PreamblePlan plan;
};

} // namespace velmo::internal
