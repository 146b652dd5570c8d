#include "velmo/cpp/cpp_submission.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "velmo/config/config_error.h"
#include "velmo/config/context.h"
#include "velmo/config/problem_files.h"
#include "velmo/config/workspace_lock.h"
#include "velmo/config/workspace_settings.h"
#include "velmo/cpp/inliner_module.h"
#include "velmo/cpp/library_sources.h"
#include "velmo/cpp/main_definition.h"
#include "velmo/util/fs_helpers.h"
#include "velmo/util/own_folder.h"
#include "velmo/util/text_file.h"

namespace velmo::cpp {

namespace fs = std::filesystem;

void inlineCpp(config::Context& context, const std::string& problemId) {
  inlineCppWithEntry(context, problemId, loadRunCppInliner());
}

void inlineCppWithEntry(config::Context& context, const std::string& problemId,
                        InlinerEntry entry) {
  const std::vector<std::string> clangOptions = config::getClangOptions(context);
  const std::vector<std::string> keepMacros = config::getKeepMacros(context);
  const std::int64_t maxEmptyLines = config::getMaxConsequentEmptyLines(context);
  const types::ProblemType type = config::getProblemType(context, problemId);

  // The root is absolute, so nothing here depends on the working directory.
  const fs::path& root = context.root();
  const fs::path problemDir = root / problemId;
  std::vector<fs::path> inputs{problemDir / (problemId + ".cpp")};
  // Existence is the builder's to check: a missing file is its failure.
  if (std::holds_alternative<types::Stream>(type)) inputs.push_back(problemDir / "main.cpp");
  const std::vector<fs::path> librarySources = collectLibrarySources(root);
  inputs.insert(inputs.end(), librarySources.begin(), librarySources.end());

  // The builder's work files replace their entries in .velmoproblem; a link
  // in the place of that folder is refused here, before any work starts.
  (void)util::OwnFolder(problemDir, ".velmoproblem");

  const fs::path submission = problemDir / "submission.cpp";
  // Precompiled system headers are shared by the workspace's problems; they
  // are written under the workspace lock.
  const std::int64_t result = inlineLibraryCode(
      problemDir / ".velmoproblem", clangOptions, keepMacros, maxEmptyLines, inputs, submission,
      root / ".velmo" / "preamble-cache", config::workspaceLockPath(context), entry);
  if (result != 0) {
    std::string message = "C++ inliner failed with error code " + std::to_string(result);
    // Every library source goes into every submission, so a test program kept
    // under cpplib/ breaks each make; the user has to learn which one.
    if (const std::optional<fs::path> withMain = findSourceDefiningMain(librarySources)) {
      message += "\nThe library source " + util::pathToText(withMain->lexically_relative(root)) +
                 " defines main: every .cpp file under cpplib/ goes into every submission";
    }
    config::throwMessage(message);
  }
  util::copyFile(submission, root / "submission.cpp");
}

}  // namespace velmo::cpp
