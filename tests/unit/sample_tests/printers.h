// Readable failure output for the sample-tests library's values.
#pragma once

#include <ostream>

#include "velmo/sample_tests/comparison_result.h"

namespace velmo::sample_tests {

inline void PrintTo(const ComparisonResult& result, std::ostream* os) {
  *os << outcomeName(result);
  if (result.kind == ComparisonResult::Kind::Failed ||
      result.kind == ComparisonResult::Kind::Error) {
    *os << " \"" << result.message << "\"";
  }
}

}  // namespace velmo::sample_tests
