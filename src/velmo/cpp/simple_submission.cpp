#include "velmo/cpp/simple_submission.h"

#include <filesystem>
#include <variant>

#include "velmo/config/context.h"
#include "velmo/config/problem_files.h"
#include "velmo/config/text_file_access.h"
#include "velmo/util/fs_helpers.h"
#include "velmo/util/text_file.h"

namespace velmo::cpp {

void inlineCppSimple(config::Context& context, const std::string& problemId) {
  const types::ProblemType type = config::getProblemType(context, problemId);
  const std::filesystem::path problemDir = context.root() / problemId;
  const std::filesystem::path submission = problemDir / "submission.cpp";
  // Every run starts from a fresh copy of the solution, so nothing is ever appended twice.
  util::copyFile(problemDir / (problemId + ".cpp"), submission);
  if (std::holds_alternative<types::Stream>(type)) {
    util::appendTextFile(submission, config::readTextFileOrThrow(problemDir / "main.cpp"));
  }
  util::copyFile(submission, context.root() / "submission.cpp");
}

}  // namespace velmo::cpp
