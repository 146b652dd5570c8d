#include "velmo/server/received_problems.h"

#include <exception>
#include <mutex>
#include <optional>
#include <string>

#include "velmo/config/config_error.h"
#include "velmo/config/context.h"
#include "velmo/config/problem_identifier.h"
#include "velmo/config/workspace_state.h"
#include "velmo/import/problem_activation.h"
#include "velmo/util/console.h"

namespace velmo::server {
namespace {

std::mutex& saveMutex() {
  static std::mutex mutex;
  return mutex;
}

void checkFileName(const char* which, const std::string& fileName, const std::string& problemId) {
  if (!config::isFileNameFromRequest(fileName, problemId)) {
    config::throwMessage(std::string(which) +
                         " file name can't be used in a problem folder: " + fileName);
  }
}

// The names a request gave are checked before any of them names a path.
void checkReceivedNames(const types::Problem& problem) {
  if (!config::isProblemIdFromRequest(problem.problemId)) {
    config::throwMessage("Problem ID can't name a problem folder: " + problem.problemId);
  }
  if (const auto* stream = std::get_if<types::Stream>(&problem.problemType)) {
    if (const auto* file = std::get_if<types::FileInput>(&stream->input))
      checkFileName("Input", file->fileName, problem.problemId);
    if (const auto* file = std::get_if<types::FileOutput>(&stream->output))
      checkFileName("Output", file->fileName, problem.problemId);
  }
}

// Runs the step; on any failure the context returns to what it was, the
// failure is printed and false is returned.
template <typename Step>
bool attempt(config::Context& context, Step&& step) {
  const config::ConfigFiles before = context.snapshot();
  try {
    step();
    return true;
  } catch (const config::CommandError& error) {
    context.restore(before);
    util::putTextLn(config::describeError(error.error()));
  } catch (const std::exception& failure) {
    context.restore(before);
    util::putFailureLn(failure.what());
  }
  return false;
}

}  // namespace

void saveReceivedProblems(const std::filesystem::path& root,
                          const std::vector<types::ParsedProblem>& problems,
                          import::FeatureTable features) {
  try {
    if (problems.empty()) {
      util::putTextLn("The contest is empty");
      return;
    }
    std::lock_guard<std::mutex> serialised(saveMutex());
    config::Context context(root);
    std::optional<std::string> firstSaved;
    for (const types::ParsedProblem& received : problems) {
      const bool saved = attempt(context, [&] {
        checkReceivedNames(received.problem);
        import::saveParsedProblem(context, received.problem, received.tests, features);
      });
      if (saved && !firstSaved) firstSaved = received.problem.problemId;
    }
    if (!firstSaved) return;
    attempt(context, [&] {
      config::setActiveProblem(context, *firstSaved);
      context.flushConfigFiles();
    });
  } catch (const std::exception& failure) {
    util::putFailureLn(failure.what());
  }
}

}  // namespace velmo::server
