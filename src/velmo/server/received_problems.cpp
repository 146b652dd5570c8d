/*
 * Saves a list of parsed problems one after another through a single workspace context, gathering
 * a line of text for each failure instead of letting it end the batch. Callers on different
 * threads first queue for one process-wide turn. Each problem then runs as a guarded step that
 * checks its names and saves it; a failed step puts the context back, so the next problem starts
 * from the last good state. A final guarded step, under the workspace lock, makes the first saved
 * problem active.
 */
#include "velmo/server/received_problems.h"

#include <exception>
#include <optional>
#include <string>

#include "velmo/config/config_error.h"
#include "velmo/config/context.h"
#include "velmo/config/problem_identifier.h"
#include "velmo/config/workspace_lock.h"
#include "velmo/config/workspace_state.h"
#include "velmo/import/problem_activation.h"
#include "velmo/util/console.h"
#include "velmo/util/escaped_text.h"
#include "velmo/util/slot_limit.h"

namespace velmo::server {
namespace {

// One save at a time in the whole server; a stop ends the wait for a turn.
util::SlotLimit& saveTurns() {
  static util::SlotLimit turns(1);
  return turns;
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
  // Among problem types, just streams have file names checked here; get_if gives null for any
  // other variant, which then passes.
  if (const auto* stream = std::get_if<types::Stream>(&problem.problemType)) {
    if (const auto* file = std::get_if<types::FileInput>(&stream->input))
      checkFileName("Input", file->fileName, problem.problemId);
    if (const auto* file = std::get_if<types::FileOutput>(&stream->output))
      checkFileName("Output", file->fileName, problem.problemId);
  }
}

// Runs the step; on any failure the context returns to what it was, the
// failure is printed and its text is given back.
template <typename Step>
std::optional<std::string> attempt(config::Context& context, Step&& step) {
  // Taken before the step runs, because a step that fails halfway may already have changed the
  // context that later problems share.
  const config::ConfigFiles before = context.snapshot();
  try {
    step();
    return std::nullopt;
  } catch (const config::CommandError& error) {
    context.restore(before);
    std::string text = util::escapeControlCharacters(config::describeError(error.error()));
    util::putTextLn(text);
    return text;
  } catch (const std::exception& failure) {
    context.restore(before);
    std::string text = util::escapeControlCharacters(failure.what());
    util::putFailureLn(text);
    return text;
  }
}

std::string unsavedLine(const types::Problem& problem, std::string_view why) {
  // Only the identifier is escaped here: the reasons passed in were escaped by attempt() or are a
  // constant.
  return util::escapeControlCharacters(problem.problemId) + ": " + std::string(why);
}

}  // namespace

std::vector<std::string> saveReceivedProblems(const std::filesystem::path& root,
                                              const std::vector<types::ParsedProblem>& problems,
                                              std::stop_token stop, import::FeatureTable features) {
  std::vector<std::string> unsaved;
  try {
    if (problems.empty()) {
      util::putTextLn("The contest is empty");
      return unsaved;
    }
    // Lives until the try block ends, so the turn covers the final activation too. After a stop it
    // may not have been taken, which the loop tests.
    const util::SlotLimit::Slot turn(saveTurns(), stop);
    config::Context context(root);
    context.setLockPatience({kLockPatience, stop});
    std::optional<std::string> firstSaved;
    for (const types::ParsedProblem& received : problems) {
      // Tested before each problem: a stop during the second of four lets that attempt return,
      // then the third and fourth each get an unsaved line.
      if (!turn.taken() || stop.stop_requested()) {
        constexpr std::string_view kStopping = "The server is stopping";
        util::putTextLn(kStopping);
        unsaved.push_back(unsavedLine(received.problem, kStopping));
        continue;
      }
      const std::optional<std::string> failure = attempt(context, [&] {
        checkReceivedNames(received.problem);
        import::saveParsedProblem(context, received.problem, received.tests, features);
      });
      if (failure) {
        unsaved.push_back(unsavedLine(received.problem, *failure));
      } else if (!firstSaved) {
        // The first success, not the first in the list: if A fails and B and C are saved, B
        // becomes active.
        firstSaved = received.problem.problemId;
      }
    }
    if (!firstSaved) return unsaved;
    // Each save made its problem active and wrote that under the lock; the
    // first of them becomes active again the same way.
    if (std::optional<std::string> failure = attempt(context, [&] {
          config::withWorkspaceLock(context, [&] {
            if (config::getActiveProblem(context) != *firstSaved) {
              config::setActiveProblem(context, *firstSaved);
            }
          });
        })) {
      unsaved.push_back(*failure);
    }
  } catch (const std::exception& failure) {
    // Catches what fails outside attempt(), such as building the context; lines gathered so far
    // are kept.
    std::string text = util::escapeControlCharacters(failure.what());
    util::putFailureLn(text);
    unsaved.push_back(text);
  }
  return unsaved;
}

}  // namespace velmo::server
