#include "velmo/cpp/cpp_submission.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "velmo/config/config_error.h"
#include "velmo/config/context.h"
#include "velmo/config/problem_files.h"
#include "velmo/config/workspace_settings.h"
#include "velmo/cpp/library_sources.h"
#include "velmo/cpp/inliner_module.h"
#include "velmo/util/fs_helpers.h"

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
  for (fs::path& source : collectLibrarySources(root)) inputs.push_back(std::move(source));

  const fs::path submission = problemDir / "submission.cpp";
  const std::int64_t result =
      inlineLibraryCode(problemDir / ".velmoproblem", clangOptions, keepMacros, maxEmptyLines,
                        inputs, submission, entry);
  if (result != 0) {
    config::throwMessage("C++ inliner failed with error code " + std::to_string(result));
  }
  util::copyFile(submission, root / "submission.cpp");
}

}  // namespace velmo::cpp
