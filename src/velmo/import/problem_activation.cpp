#include "velmo/import/problem_activation.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "velmo/config/config_error.h"
#include "velmo/config/context.h"
#include "velmo/config/problem_files.h"
#include "velmo/config/problem_identifier.h"
#include "velmo/config/workspace_config.h"
#include "velmo/config/workspace_lock.h"
#include "velmo/config/workspace_state.h"
#include "velmo/import/scaffold_step.h"
#include "velmo/sample_tests/test_directory.h"
#include "velmo/types/unicode.h"
#include "velmo/util/console.h"
#include "velmo/util/escaped_text.h"
#include "velmo/util/fs_helpers.h"
#include "velmo/util/io_error.h"
#include "velmo/util/text_file.h"

namespace velmo::import {
namespace {

namespace fs = std::filesystem;

/// Present while a new problem's folder is being filled.
constexpr const char* kIncompleteMarker = ".velmo-incomplete";

void flushFilesBelow(config::Context& context, const fs::path& directory) {
  std::vector<config::ConfigFileHandle> modified;
  for (const auto& [path, file] : context.configFiles()) {
    if (file.isModified && util::isWithin(path, directory)) modified.push_back({path});
  }
  for (const config::ConfigFileHandle& handle : modified) context.flushConfigFile(handle);
}

}  // namespace

void makeProblemDirectory(const fs::path& directory) {
  for (;;) {
    if (::mkdir(directory.c_str(), 0777) == 0) return;
    int error = errno;
    if (error == EINTR) continue;
    util::throwIoError(util::pathToText(directory), "mkdir", error);
  }
}

void activateNewProblem(config::Context& context, const types::Problem& problem,
                        FeatureTable features) {
  config::withWorkspaceLock(context, [&] {
    config::setActiveProblem(context, problem.problemId);
    config::createProblemFiles(context, problem);
    const std::string language = config::getDefaultLanguage(context);
    config::withProblem(context, sample_tests::updateTests);
    switchLanguage(context, language, features);
    // The language is on disk at once, like the rest of the state file: a
    // later failure of the same command (another problem of a contest) must
    // not leave this scaffold recorded in the default language.
    context.flushConfigFile(config::problemStateHandle(context, problem.problemId));
  });
}

void createProblemFolder(config::Context& context, const std::string& problemId,
                         const std::function<void(const fs::path&)>& fill) {
  const fs::path directory = context.root() / problemId;
  const fs::path marker = directory / kIncompleteMarker;
  if (util::isDirectory(directory)) {
    // A folder that a killed run of this step left behind holds the marker;
    // it is this step's own, and goes.
    struct stat status;
    if (::lstat(marker.c_str(), &status) != 0) {
      config::throwMessage("Problem directory already exists: " + util::pathToText(directory));
    }
    if (auto failure = util::removeTree(directory)) throw util::IoError(*failure);
  }
  makeProblemDirectory(directory);
  try {
    util::writeTextFile(marker, "");
    fill(directory);
    // The problem is whole only with its own files on disk: they go out now,
    // before the marker, rather than with the command's write-back.
    flushFilesBelow(context, directory);
    if (::unlink(marker.c_str()) != 0)
      util::throwIoError(util::pathToText(marker), "unlink", errno);
  } catch (...) {
    // The failure that stopped the command is the one to report; a folder
    // that cannot be removed stays for the user to see.
    (void)util::removeTree(directory);
    throw;
  }
}

void saveParsedProblem(config::Context& context, const types::Problem& problem,
                       const std::vector<types::TestCase>& tests, FeatureTable features) {
  const std::string& problemId = problem.problemId;
  if (config::isReservedProblemId(problemId)) {
    config::throwMessage(config::reservedProblemIdMessage(problemId));
  }
  if (!config::isProblemIdFromPage(problemId)) {
    config::throwMessage("Problem ID can't name a problem folder: " + util::quoteText(problemId));
  }
  createProblemFolder(context, problemId, [&](const fs::path& directory) {
    for (std::size_t i = 0; i < tests.size(); ++i) {
      const std::string name = "case" + std::to_string(i + 1);
      util::writeTextFile(directory / (name + ".in"), tests[i].testCaseInput);
      util::writeTextFile(directory / (name + ".out"), tests[i].testCaseOutput);
    }
    activateNewProblem(context, problem, features);
    util::putTextLn("Problem successfully parsed into folder " + problemId);
  });
}

}  // namespace velmo::import
