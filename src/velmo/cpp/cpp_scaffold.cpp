/*
 * Creates a problem's starting sources, with the stored problem type deciding which files belong
 * to the set. Each file is tested for and written on its own, so a repeated run adds what is
 * lacking and leaves the user's edits alone. Some templates are copied as they are, while others
 * pass through a text function that puts the problem's data in.
 */
#include "velmo/cpp/cpp_scaffold.h"

#include <variant>

#include "velmo/config/context.h"
#include "velmo/config/problem_files.h"
#include "velmo/cpp/main_cpp_text.h"
#include "velmo/cpp/topcoder_harness_text.h"
#include "velmo/cpp/topcoder_solution_text.h"
#include "velmo/templates/template_store.h"
#include "velmo/types/problem_type_text.h"
#include "velmo/util/fs_helpers.h"
#include "velmo/util/text_file.h"

namespace velmo::cpp {

void generateCppScaffold(config::Context& context, const std::string& problemId) {
  // Kept as a local for the whole function, because the stream pointer and the descriptor
  // reference below point into it.
  const types::ProblemType type = config::getProblemType(context, problemId);
  const std::filesystem::path problemDir = context.root() / problemId;
  const std::filesystem::path solutionPath = problemDir / (problemId + ".cpp");
  // For the identifier abc the two paths end in abc/abc.cpp and abc/abc_test.cpp.
  const std::filesystem::path harnessPath = problemDir / (problemId + "_test.cpp");
  if (const auto* stream = std::get_if<types::Stream>(&type)) {
    writeMainCpp(context, problemDir, stream->input, stream->output);
    templates::writeTemplateIfMissing(context, "solution_template.cpp", solutionPath);
    templates::writeTemplateIfMissing(context, "test_template.cpp", harnessPath);
    return;
  }
  // Streams have returned by now, so the type must be Topcoder; std::get would throw
  // bad_variant_access for any other alternative.
  const types::TopcoderProblemDescriptor& descriptor = std::get<types::Topcoder>(type).descriptor;
  writeTopcoderSolution(context, solutionPath, descriptor);
  writeTopcoderHarness(context, harnessPath, descriptor);
  copyTopcoderSerializer(context, problemDir);
}

void writeMainCpp(config::Context& context, const std::filesystem::path& problemDir,
                  const types::InputSource& input, const types::OutputTarget& output) {
  const std::filesystem::path mainPath = problemDir / "main.cpp";
  // Tested before the template is fetched, so a problem that has its main.cpp does not depend on
  // that template.
  if (util::isFile(mainPath)) return;
  std::string templateText = templates::getTemplate(context, "main_template.cpp");
  // Input and output are fixed in the text at this moment. If the problem's settings change later,
  // main.cpp keeps the old ones until it is deleted and generated again.
  util::writeTextFile(mainPath, mainCppText(input, output, templateText));
}

void writeTopcoderSolution(config::Context& context, const std::filesystem::path& solutionPath,
                           const types::TopcoderProblemDescriptor& descriptor) {
  if (util::isFile(solutionPath)) return;
  std::string templateText = templates::getTemplate(context, "topcoder_solution_template.cpp");
  util::writeTextFile(solutionPath, topcoderSolutionText(descriptor, templateText));
}

void writeTopcoderHarness(config::Context& context, const std::filesystem::path& harnessPath,
                          const types::TopcoderProblemDescriptor& descriptor) {
  if (util::isFile(harnessPath)) return;
  // The same template serves stream problems, where it is written without problem data; here the
  // descriptor goes into the text as well.
  std::string templateText = templates::getTemplate(context, "test_template.cpp");
  util::writeTextFile(harnessPath, topcoderHarnessText(descriptor, templateText));
}

// The serializer needs nothing from the descriptor, so it takes the plain template path.
void copyTopcoderSerializer(config::Context& context, const std::filesystem::path& problemDir) {
  templates::writeTemplateIfMissing(context, "topcoder_serialize.h",
                                    problemDir / "topcoder_serialize.h");
}

}  // namespace velmo::cpp
