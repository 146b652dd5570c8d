/*
 * Turns a comparison result into text in two forms: a description that includes the message of a
 * failure or error, and a fixed name for the outcome alone.
 */
#include "velmo/testing/comparison_result.h"

namespace velmo::testing {

std::string describeResult(const ComparisonResult& result) {
  using Kind = ComparisonResult::Kind;
  switch (result.kind) {
    case Kind::Success:
      return "OK";
    case Kind::Ran:
      return "ran";
    case Kind::EtalonUnknown:
      return "unknown";
    case Kind::Skipped:
      return "skipped";
    case Kind::Failed:
      return "failed: " + result.message;
    case Kind::Error:
      return result.message;
  }
  // Reached only when kind holds a value outside the cases above; the result is then an empty
  // string.
  return {};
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

}  // namespace velmo::testing
