#include "velmo/cpp/simple_submission.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <variant>

#include "velmo/config/context.h"
#include "velmo/config/problem_files.h"
#include "velmo/config/text_file_access.h"
#include "velmo/util/atomic_file.h"
#include "velmo/util/fs_helpers.h"
#include "velmo/util/io_error.h"
#include "velmo/util/text_file.h"

namespace velmo::cpp {

void inlineCppSimple(config::Context& context, const std::string& problemId) {
  const types::ProblemType type = config::getProblemType(context, problemId);
  const std::filesystem::path problemDir = context.root() / problemId;
  const std::filesystem::path solution = problemDir / (problemId + ".cpp");
  const std::filesystem::path submission = problemDir / "submission.cpp";
  // The whole text is gathered first and written once, so a kill or a bad
  // main.cpp leaves the previous submission whole.
  std::string text = util::readFileBytes(solution);
  if (std::holds_alternative<types::Stream>(type)) {
    text += config::readTextFileOrThrow(problemDir / "main.cpp");
  }
  struct stat status {};
  if (::stat(solution.c_str(), &status) != 0) {
    util::throwIoError(util::pathToText(solution), "stat", errno);
  }
  util::AtomicFile file(submission);
  file.write(text);
  // The submission has the solution's permission bits, as a copy of it would,
  // without set-user-ID and set-group-ID.
  file.setMode(status.st_mode & 07777 & ~(S_ISUID | S_ISGID));
  file.commit();
  util::copyFile(submission, context.root() / "submission.cpp");
}

}  // namespace velmo::cpp
