// Readable failure output for the testing library's values.
#pragma once

#include <ostream>

#include "velmo/testing/comparison_result.h"

namespace velmo::testing {

inline void PrintTo(const ComparisonResult& result, std::ostream* os) {
  *os << outcomeName(result);
  if (result.kind == ComparisonResult::Kind::Failed ||
      result.kind == ComparisonResult::Kind::Error) {
    *os << " \"" << result.message << "\"";
  }
}

}  // namespace velmo::testing
