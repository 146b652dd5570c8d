#include "velmo/csharp/csharp_submission.h"

#include <filesystem>
#include <string_view>
#include <system_error>
#include <variant>

#include "velmo/config/context.h"
#include "velmo/config/problem_files.h"
#include "velmo/config/text_file_access.h"
#include "velmo/util/io_error.h"
#include "velmo/util/text_file.h"

namespace velmo::csharp {
namespace {

namespace fs = std::filesystem;

/// Replaces the file whole and gives it the permission bits of the source
/// (without set-user-ID and set-group-ID); failing to set them is not worth
/// failing the submission for.
void writeCopy(const fs::path& target, std::string_view bytes, const fs::path& source) {
  util::writeTextFile(target, bytes);
  std::error_code error;
  const fs::perms permissions = fs::status(source, error).permissions();
  if (error) return;
  fs::permissions(target, permissions & ~(fs::perms::set_uid | fs::perms::set_gid), error);
}

}  // namespace

void inlineCSharp(config::Context& context, const std::string& problemId) {
  const types::ProblemType type = config::getProblemType(context, problemId);
  const fs::path problemDir = context.root() / problemId;
  const fs::path solution = problemDir / (problemId + ".cs");
  const fs::path submission = problemDir / "submission.cs";

  std::string mainText;
  const bool isStream = std::holds_alternative<types::Stream>(type);
  if (isStream) mainText = config::readTextFileOrThrow(problemDir / "main.cs");
  std::string text = util::readFileBytes(solution);
  std::error_code error;
  if (fs::equivalent(solution, submission, error)) {
    throw util::IoError(util::pathToText(solution) + ": copy: the target " +
                        util::pathToText(submission) + " is the source itself");
  }
  // A solution that ends inside a // comment would otherwise swallow the
  // first line of main.cs.
  if (!text.empty() && text.back() != '\n' && !mainText.empty()) text += '\n';
  text += mainText;
  writeCopy(submission, text, solution);
  writeCopy(context.root() / "submission.cs", text, solution);
}

}  // namespace velmo::csharp
