// The problem-type reader over arbitrary texts: never crashes, a type it reads
// is written back as a text that reads as the same type, and a Topcoder type
// it reads only holds names the signature rules accept.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <variant>

#include "velmo/types/problem_type_text.h"
#include "velmo/types/topcoder_signature.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velmo::types;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::optional<ProblemType> type = parseProblemType(text);
  if (!type) return 0;
  if (const auto* topcoder = std::get_if<Topcoder>(&*type)) {
    if (topcoderSignatureError(topcoder->descriptor)) std::abort();
  }
  const std::string written = Option<ProblemType>::toString(*type);
  const std::optional<ProblemType> again = parseProblemType(written);
  if (!again || Option<ProblemType>::toString(*again) != written) std::abort();
  return 0;
}
