#include "velmo/import/problem_activation.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "velmo/config/config_error.h"
#include "velmo/config/context.h"
#include "velmo/config/problem_files.h"
#include "velmo/config/problem_identifier.h"
#include "velmo/config/workspace_config.h"
#include "velmo/config/workspace_lock.h"
#include "velmo/config/workspace_settings.h"
#include "velmo/config/workspace_state.h"
#include "velmo/import/problem_staging.h"
#include "velmo/import/scaffold_step.h"
#include "velmo/sample_tests/test_directory.h"
#include "velmo/util/console.h"
#include "velmo/util/escaped_text.h"
#include "velmo/util/fs_helpers.h"
#include "velmo/util/io_error.h"
#include "velmo/util/own_folder.h"
#include "velmo/util/text_file.h"

namespace velmo::import {
namespace {

namespace fs = std::filesystem;

/// Older versions marked a folder they were still filling with this file; a
/// folder that holds it is an existing problem like any other.
constexpr const char* kOldIncompleteMarker = ".velmo-incomplete";

void refuseTakenName(const fs::path& target) {
  struct stat status;
  if (::lstat(target.c_str(), &status) != 0) return;
  if (S_ISDIR(status.st_mode)) (void)::unlink((target / kOldIncompleteMarker).c_str());
  if (util::isDirectory(target)) {
    config::throwMessage("Problem directory already exists: " + util::pathToText(target));
  }
  // A file (or a dangling link) in the way is no problem folder.
  util::throwIoError(util::pathToText(target), "mkdir", EEXIST);
}

void writeSamples(const util::OwnFolder& folder, const std::vector<types::TestCase>& samples) {
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const std::string name = "case" + std::to_string(i + 1);
    util::writeTextFile(folder, name + ".in", samples[i].testCaseInput);
    util::writeTextFile(folder, name + ".out", samples[i].testCaseOutput);
  }
}

void makeFolderInPlace(config::Context& context, const types::Problem& problem,
                       const std::vector<types::TestCase>& samples, const fs::path& target) {
  StagingFolder staging(context.root());
  writeSamples(staging.folder(), samples);
  config::createProblemFiles(context, problem, staging.path());
  sample_tests::refreshTestDirectory(staging.path());
  if (!staging.moveTo(target)) {
    refuseTakenName(target);
    util::throwIoError(util::pathToText(target), "rename", EEXIST);
  }
}

}  // namespace

void createNewProblem(config::Context& context, const types::Problem& problem,
                      const std::vector<types::TestCase>& samples, FeatureTable features) {
  config::withWorkspaceLock(context, [&] {
    // Every staging folder is made and moved under the lock, so what this
    // holder finds in the area was left by a killed run. Without locking,
    // another run may be filling one: the area is left alone then.
    if (config::getUseLock(context)) removeStaleStagingFolders(context.root());
    const fs::path target = context.root() / problem.problemId;
    refuseTakenName(target);
    makeFolderInPlace(context, problem, samples, target);

    // The problem is in place: whatever fails from here on leaves it so, and
    // a retry reports it as existing.
    config::setActiveProblem(context, problem.problemId);
    const std::string language = config::getDefaultLanguage(context);
    switchLanguage(context, language, features);
    // The language is on disk at once, like the rest of the state file: a
    // later failure of the same command (another problem of a contest) must
    // not leave this scaffold recorded in the default language.
    context.flushConfigFile(config::problemStateHandle(context, problem.problemId));
  });
}

std::optional<std::string> parsedProblemRefusal(const types::Problem& problem,
                                                const std::vector<types::TestCase>& tests) {
  const std::string& problemId = problem.problemId;
  if (config::isReservedProblemId(problemId)) return config::reservedProblemIdMessage(problemId);
  if (!config::isProblemIdFromPage(problemId)) {
    return "Problem ID can't name a problem folder: " + util::quoteText(problemId);
  }
  if (tests.size() > kMaxProblemTests) {
    return "Problem " + problemId + " has " + std::to_string(tests.size()) + " tests; at most " +
           std::to_string(kMaxProblemTests) + " are allowed";
  }
  return std::nullopt;
}

void saveParsedProblem(config::Context& context, const types::Problem& problem,
                       const std::vector<types::TestCase>& tests, FeatureTable features) {
  if (std::optional<std::string> refusal = parsedProblemRefusal(problem, tests)) {
    config::throwMessage(*refusal);
  }
  createNewProblem(context, problem, tests, features);
  util::putTextLn("Problem successfully parsed into folder " + problem.problemId);
}

}  // namespace velmo::import
