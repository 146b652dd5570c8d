#include "velmo/import/problem_activation.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "velmo/config/config_error.h"
#include "velmo/config/context.h"
#include "velmo/config/problem_files.h"
#include "velmo/config/problem_identifier.h"
#include "velmo/config/workspace_config.h"
#include "velmo/config/workspace_lock.h"
#include "velmo/config/workspace_state.h"
#include "velmo/import/scaffold_step.h"
#include "velmo/testing/test_directory.h"
#include "velmo/testing/with_problem.h"
#include "velmo/util/console.h"
#include "velmo/util/escaped_text.h"
#include "velmo/util/fs_helpers.h"
#include "velmo/util/io_error.h"
#include "velmo/util/text_file.h"

namespace velmo::import {
namespace {

namespace fs = std::filesystem;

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
    testing::withProblem(context, testing::updateTests);
    switchLanguage(context, language, features);
    // The language is on disk at once, like the rest of the state file: a
    // later failure of the same command (another problem of a contest) must
    // not leave this scaffold recorded in the default language.
    context.flushConfigFile(config::problemStateHandle(context, problem.problemId));
  });
}

void saveParsedProblem(config::Context& context, const types::Problem& problem,
                       const std::vector<types::TestCase>& tests, FeatureTable features) {
  const std::string& problemId = problem.problemId;
  if (!config::isValidPageProblemId(problemId)) {
    config::throwMessage("Problem ID can't name a problem folder: " + util::quoteText(problemId));
  }
  const fs::path directory = context.root() / problemId;
  if (util::isDirectory(directory)) {
    config::throwMessage("Problem directory already exists: " + util::pathToText(directory));
  }
  makeProblemDirectory(directory);
  for (std::size_t i = 0; i < tests.size(); ++i) {
    const std::string name = "case" + std::to_string(i + 1);
    util::writeFileAtomically(directory / (name + ".in"), tests[i].testCaseInput);
    util::writeFileAtomically(directory / (name + ".out"), tests[i].testCaseOutput);
  }
  activateNewProblem(context, problem, features);
  util::putTextLn("Problem successfully parsed into folder " + problemId);
}

}  // namespace velmo::import
