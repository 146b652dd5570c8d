// A Competitive Companion request body gives problems or a located error for
// any bytes; keeping numbers from the decoder's conversion changes nothing
// else: a body the decoder reads whole gives the same problems or error, one
// it refuses gives its message, and no body is refused for a number's range.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>

#include "velmo/server/companion_json.h"
#include "velmo/types/unicode.h"

namespace {

using velmo::server::JsonDecodeError;
using velmo::server::JsonDocument;

std::string streamText(const velmo::types::ParsedProblem& parsed) {
  const auto& stream = std::get<velmo::types::Stream>(parsed.problem.problemType);
  std::string text;
  if (const auto* file = std::get_if<velmo::types::FileInput>(&stream.input))
    text += file->fileName;
  text += '\n';
  if (const auto* file = std::get_if<velmo::types::FileOutput>(&stream.output)) {
    text += file->fileName;
  }
  return text;
}

std::string describe(
    const velmo::server::JsonResult<std::vector<velmo::types::ParsedProblem>>& read) {
  if (!read) return "error " + velmo::server::renderJsonReadError(read.error());
  std::string text;
  for (const velmo::types::ParsedProblem& parsed : *read) {
    text +=
        parsed.problem.problemId + '\n' + parsed.problem.problemName + '\n' + streamText(parsed);
    for (const velmo::types::TestCase& test : parsed.tests) {
      text += '\n' + test.testCaseInput + '\n' + test.testCaseOutput;
    }
    text += '\n';
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  auto read = velmo::server::readCompanionBody(body);
  const std::string got = describe(read);
  if (got.starts_with("error Error in $: number overflow")) std::abort();
  // The body decoded as it is, every number converted.
  auto document = JsonDocument::decode(body, 64);
  if (document) {
    if (got != describe(velmo::server::parseContestJson(document->root()))) std::abort();
    return 0;
  }
  const JsonDecodeError& error = document.error();
  // A number out of range: the decoder alone refuses the body.
  if (error.kind == JsonDecodeError::Kind::Syntax && !error.byte) return 0;
  // The reader shows bytes that are not UTF-8 escaped.
  if (velmo::types::findInvalidUtf8(error.message)) return 0;
  if (!got.starts_with("error Error in $: ") || !got.ends_with(error.message)) std::abort();
  return 0;
}
