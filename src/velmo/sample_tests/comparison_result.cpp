/*
 * Maps the outcome of a test to its fixed texts: one word for reports, one name for the summary,
 * and a console text built from the word and the message. A new Kind needs a case in both
 * switches.
 */
#include "velmo/sample_tests/comparison_result.h"

namespace velmo::sample_tests {

std::string_view statusWord(ComparisonResult::Kind kind) {
  using Kind = ComparisonResult::Kind;
  switch (kind) {
    case Kind::Success:
      return "OK";
    case Kind::Ran:
      return "ran";
    case Kind::EtalonUnknown:
      return "unknown";
    case Kind::Skipped:
      return "skipped";
    case Kind::Failed:
      return "failed";
    case Kind::Error:
      return "error";
  }
  // Reached only by a value outside the enumerators; it yields an empty view.
  return {};
}

std::string describeResult(const ComparisonResult& result) {
  using Kind = ComparisonResult::Kind;
  // An error's message stands without its status word, so an empty message gives an empty text. A
  // failure with an empty message still gives "failed: ".
  if (result.kind == Kind::Error) return result.message;
  std::string text(statusWord(result.kind));
  if (result.kind == Kind::Failed) text += ": " + result.message;
  return text;
}

std::string_view outcomeName(const ComparisonResult& result) {
  using Kind = ComparisonResult::Kind;
  switch (result.kind) {
    case Kind::Success:
      return "Success";
    case Kind::Ran:
      return "Ran";
    case Kind::EtalonUnknown:
      return "EtalonUnknown";
    case Kind::Skipped:
      return "Skipped";
    case Kind::Failed:
      return "Failed";
    case Kind::Error:
      return "Error";
  }
  return {};
}

}  // namespace velmo::sample_tests
