// The plain records that describe a problem, its type, its Topcoder signature,
// its sample tests and the outcome of a test builder.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace velmo::types {

enum class TopcoderType { TCInt, TCLong, TCDouble, TCString };

/// One parameter of a Topcoder method, or the method itself (name and return type).
struct TopcoderValue {
  std::string tcValueName;
  TopcoderType tcValueType = TopcoderType::TCInt;
  /// Nesting depth of the enclosing vectors: 0 for a plain value.
  std::int64_t tcValueDimension = 0;
};

struct TopcoderProblemDescriptor {
  std::string tcClassName;
  TopcoderValue tcMethod;
  std::vector<TopcoderValue> tcMethodParameters;
};

/// A file name of a stream problem, held in its written text form
/// (see problem_type_text.h: "a//b.txt" is held as "a/b.txt").
struct StdIn {};
struct FileInput {
  std::string fileName;
};
using InputSource = std::variant<StdIn, FileInput>;

struct StdOut {};
struct FileOutput {
  std::string fileName;
};
using OutputTarget = std::variant<StdOut, FileOutput>;

struct Topcoder {
  TopcoderProblemDescriptor descriptor;
};
struct Stream {
  InputSource input;
  OutputTarget output;
};
using ProblemType = std::variant<Topcoder, Stream>;

struct Problem {
  std::string problemName;
  std::string problemId;
  ProblemType problemType;
};

struct TestCase {
  std::string testCaseInput;
  std::string testCaseOutput;
};

enum class BuilderResult { BuildFailed, TestsFailed, NoEvalTests, TestsPassed };

}  // namespace velmo::types
