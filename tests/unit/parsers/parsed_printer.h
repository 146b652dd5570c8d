// One line per parse result, for the parser tests' tables:
// "<id> | <name> | <type> | <in> => <out> | ..." or "error: <text>".
#pragma once

#include <string>

#include "velmo/types/operations.h"
#include "velmo/types/problem_type_text.h"
#include "velmo/types/result.h"

namespace velmo::parsers {

inline std::string describe(const Result<types::ParsedProblem>& result) {
  if (!result) return "error: " + result.error();
  const types::Problem& problem = result->problem;
  std::string out = problem.problemId + " | " + problem.problemName + " | " +
                    types::Option<types::ProblemType>::toString(problem.problemType);
  for (const types::TestCase& test : result->tests) {
    out += " | " + test.testCaseInput + " => " + test.testCaseOutput;
  }
  return out;
}

struct PageCase {
  std::string page;
  std::string expected;
};

}  // namespace velmo::parsers
