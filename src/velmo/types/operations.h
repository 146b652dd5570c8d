// Records of operations through which languages, features and judge parsers plug in.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "velmo/types/problem.h"
#include "velmo/types/result.h"

namespace velmo::config {
class Context;
}

namespace velmo::types {

/// A command action over one problem; fails by throwing config::CommandError.
using ProblemAction = std::function<void(config::Context&, const std::string& problemId)>;

/// Whether a language's problems get Codelite projects, and whether those
/// build against the project of the user's library folder cpplib.
enum class CodeliteProjects { None, Standalone, WithLibrary };

struct ProgrammingLanguage {
  ProblemAction generateScaffold;
  ProblemAction inlineCode;
  CodeliteProjects codeliteProjects = CodeliteProjects::None;
};

struct Feature {
  ProblemAction reservedProblemHook;
  ProblemAction onProblemCodeCreated;
  ProblemAction onProblemCheckedOut;
  ProblemAction onProblemRemoved;
};

/// The do-nothing hook.
inline void noProblemHook(config::Context&, const std::string&) {}

struct ParsedProblem {
  Problem problem;
  std::vector<TestCase> tests;
};

/// Pure parser of one judge's problem pages; errors are texts.
struct HtmlParser {
  std::string chelperId;
  std::function<bool(std::string_view url)> htmlUrlMatches;
  std::function<Result<ParsedProblem>(std::string_view page)> parseFromHtml;
};

/// Downloads and parses a problem page (no command context: it may run in a task).
struct ProblemParser {
  std::function<bool(std::string_view url)> problemUrlMatches;
  std::function<Result<ParsedProblem>(std::string_view url)> parseProblemFromUrl;
};

struct ContestParser {
  std::function<bool(std::string_view url)> contestUrlMatches;
  std::function<void(config::Context&, std::string_view url)> parseContestFromUrl;
};

}  // namespace velmo::types
