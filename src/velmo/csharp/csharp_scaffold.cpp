/*
 * Looks up the problem's type once and lets it decide which sources go into the problem's
 * directory. Every write passes through writeIfMissing, which checks the path before it calls the
 * text maker, so a second run over a complete scaffold fetches no template. The test file has its
 * own entry point and can be written without the rest.
 */
#include "velmo/csharp/csharp_scaffold.h"

#include <filesystem>
#include <variant>

#include "velmo/config/context.h"
#include "velmo/config/problem_files.h"
#include "velmo/csharp/csharp_constants_text.h"
#include "velmo/csharp/csharp_solution_text.h"
#include "velmo/csharp/csharp_tester_text.h"
#include "velmo/templates/template_store.h"
#include "velmo/util/fs_helpers.h"
#include "velmo/util/text_file.h"

namespace velmo::csharp {
namespace {

namespace fs = std::filesystem;

/// Writes the file unless one is there; the text, and with it the template,
/// is made only when the file is written.
template <typename MakeText>
void writeIfMissing(const fs::path& path, MakeText makeText) {
  if (util::isFile(path)) return;
  util::writeTextFile(path, makeText());
}

}  // namespace

void generateCSharpScaffold(config::Context& context, const std::string& problemId) {
  const types::ProblemType type = config::getProblemType(context, problemId);
  const fs::path problemDir = context.root() / problemId;
  const fs::path solutionPath = problemDir / (problemId + ".cs");
  if (const auto* topcoder = std::get_if<types::Topcoder>(&type)) {
    writeIfMissing(solutionPath, [&] {
      return templates::getTemplate(context, "topcoder_solution_template.cs") +
             csharpSolutionClass(topcoder->descriptor);
    });
  } else {
    // std::get throws std::bad_variant_access for a type that is not Stream, so a further problem
    // type needs its own branch above.
    const types::Stream& stream = std::get<types::Stream>(type);
    writeIfMissing(problemDir / "main.cs", [&] {
      return csharpConstantsClass(stream.input, stream.output) +
             templates::getTemplate(context, "main_template.cs");
    });
    writeIfMissing(solutionPath,
                   [&] { return templates::getTemplate(context, "solution_template.cs"); });
  }
  // Runs for both kinds and passes on the type already found, which saves a second lookup.
  writeCSharpTestFile(context, problemId, type);
}

void writeCSharpTestFile(config::Context& context, const std::string& problemId,
                         const types::ProblemType& type) {
  writeIfMissing(context.root() / problemId / (problemId + "_test.cs"), [&] {
    return templates::getTemplate(context, "test_template.cs") + csharpTesterClass(type);
  });
}

}  // namespace velmo::csharp
