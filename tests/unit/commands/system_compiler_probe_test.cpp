/*
 * Checks how facts about the installed compiler are gathered: include directories from its verbose
 * output, and a version number from environment variables. The parser and the version choice are
 * tested alone first, then through probeSystemCompiler, which combines them. environmentOf and
 * FakeRunner replace the process environment and the compiler, so results don't depend on the
 * machine; the last test uses the real runner to cover a program that can't be started.
 */
#include "velmo/commands/system_compiler_probe.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "velmo/util/io_error.h"

namespace velmo::commands {
namespace {

using Strings = std::vector<std::string>;

EnvironmentLookup environmentOf(std::map<std::string, std::string> variables) {
  // Captures the map by copy, because the lookup outlives this call's parameter. An unset name
  // gives nullopt while a name set to "" gives an empty string, and several cases below depend on
  // that difference.
  return [variables](const char* name) -> std::optional<std::string> {
    auto found = variables.find(name);
    if (found == variables.end()) return std::nullopt;
    return found->second;
  };
}

// Answers every run with a fixed result, or fails to start; records the requests.
class FakeRunner : public util::ProcessRunner {
 public:
  explicit FakeRunner(util::ProcessResult result, bool startFails = false)
      : result_(std::move(result)), startFails_(startFails) {}

  util::ProcessResult run(const util::ProcessRequest& request) const override {
    // Recorded before the throw, so a run that fails to start still leaves its request.
    requests.push_back(request);
    if (startFails_) throw util::IoError(request.program + ": No such file or directory");
    return result_;
  }

  // Mutable because run is const but has to append here.
  mutable std::vector<util::ProcessRequest> requests;

 private:
  util::ProcessResult result_;
  bool startFails_;
};

// The second header follows the first directly and must not be read as a directory. The last line
// is indented like an entry but comes after the end marker, so it must be ignored.
const std::string kGccErrors =
    "Using built-in specs.\n"
    "ignoring nonexistent directory \"/usr/local/include/x86_64-linux-gnu\"\n"
    "#include \"...\" search starts here:\n"
    "#include <...> search starts here:\n"
    " /usr/include/c++/12\n"
    " /usr/include/x86_64-linux-gnu/c++/12\n"
    " /usr/include\n"
    "End of search list.\n"
    " /after/the/end\n";

struct ListCase {
  // Becomes the suffix of the generated test's name, so it must be unique and free of spaces and
  // punctuation.
  std::string name;
  std::string errors;
  Strings directories;
};

class IncludeSearchList : public testing::TestWithParam<ListCase> {};

TEST_P(IncludeSearchList, ReadsTheDirectoriesBetweenTheMarkers) {
  EXPECT_EQ(parseIncludeSearchList(GetParam().errors), GetParam().directories);
}

// Both markers count anywhere in a line: "x search starts here: y" opens the list and "xx End of
// search list. yy" closes it. An entry has to start with a space, which is why the tab line is
// dropped.
INSTANTIATE_TEST_SUITE_P(
    CompilerOutput, IncludeSearchList,
    testing::Values(
        ListCase{"Gcc",
                 kGccErrors,
                 {"/usr/include/c++/12", "/usr/include/x86_64-linux-gnu/c++/12", "/usr/include"}},
        ListCase{"NoHeader", " /usr/include\nEnd of search list.\n", {}}, ListCase{"Empty", "", {}},
        ListCase{"NoEndRunsToTheLastLine", "x search starts here: y\n /a\n /b", {"/a", "/b"}},
        ListCase{"TabLinesAndEmptyLinesAreLeftOut",
                 "search starts here:\n\t/tab\n\n /kept\nEnd of search list.\n",
                 {"/kept"}},
        ListCase{"CarriageReturnsAndBlanksAreTrimmed",
                 "search starts here:\r\n /a \r\n  /b\r\nEnd of search list.\r\n",
                 {"/a", "/b"}},
        ListCase{"DuplicatesAreKept",
                 "search starts here:\n /a\n /a\nEnd of search list.",
                 {"/a", "/a"}},
        ListCase{"EndMarkerInsideALine",
                 "search starts here:\n /a\n xx End of search list. yy\n /b\n",
                 {"/a"}}),
    [](const testing::TestParamInfo<ListCase>& info) { return info.param.name; });

struct VersionCase {
  std::map<std::string, std::string> variables;
  std::int64_t version;
};

class MsvcVersion : public testing::TestWithParam<VersionCase> {};

TEST_P(MsvcVersion, FollowsTheNewestVisualStudioThatIsSet) {
  EXPECT_EQ(msvcVersionFromEnvironment(environmentOf(GetParam().variables)), GetParam().version);
}

// Being set is what counts, not the value: an empty VS140COMNTOOLS still gives 1900. With VS120
// and VS150 both set the newer one wins, and with neither these nor VS140 the result is 1700.
INSTANTIATE_TEST_SUITE_P(
    Environment, MsvcVersion,
    testing::Values(VersionCase{{}, 1700}, VersionCase{{{"VS120COMNTOOLS", "x"}}, 1800},
                    VersionCase{{{"VS140COMNTOOLS", ""}}, 1900},
                    VersionCase{{{"VS150COMNTOOLS", "x"}}, 1900},
                    VersionCase{{{"VS120COMNTOOLS", "x"}, {"VS150COMNTOOLS", "y"}}, 1900},
                    VersionCase{{{"VS110COMNTOOLS", "x"}}, 1700}));

TEST(ProbeSystemCompiler, RunsCxxOrGxxWithTheFiveArgumentsAndAnEmptyInput) {
  struct Case {
    std::map<std::string, std::string> variables;
    std::string program;
  };
  // An empty CXX is used as it stands instead of falling back to g++, and "g++ -m32" stays one
  // program name, not split into a program and an argument.
  for (const Case& c : {Case{{}, "g++"}, Case{{{"CXX", "clang++"}}, "clang++"},
                        Case{{{"CXX", ""}}, ""}, Case{{{"CXX", "g++ -m32"}}, "g++ -m32"}}) {
    // The first value is the exit status; the last two are standard output and standard error.
    FakeRunner runner({0, false, "", kGccErrors});
    probeSystemCompiler(runner, environmentOf(c.variables));
    ASSERT_EQ(runner.requests.size(), 1u);
    EXPECT_EQ(runner.requests[0].program, c.program);
    EXPECT_EQ(runner.requests[0].arguments, (Strings{"-x", "c++", "-E", "-v", "-"}));
    EXPECT_EQ(runner.requests[0].input, "");
  }
}

TEST(ProbeSystemCompiler, ReadsTheListWhateverTheExitStatus) {
  FakeRunner runner({1, false, "", kGccErrors});
  config::SystemCompilerInfo info =
      probeSystemCompiler(runner, environmentOf({{"VS120COMNTOOLS", ""}}));
  EXPECT_EQ(info.msvcVersion, 1800);
  EXPECT_EQ(info.systemIncludeDirs.size(), 3u);
}

TEST(ProbeSystemCompiler, AnUnusableCompilerGivesAnEmptyList) {
  FakeRunner cannotStart({0, false, "", ""}, /*startFails=*/true);
  FakeRunner listOnStandardOutput({0, false, kGccErrors, ""});
  // The bad byte comes after the end marker, yet the whole list is lost: the output is decoded as
  // a whole before any of it is used.
  FakeRunner undecodable({0, false, "", kGccErrors + " /bad\xff\n"});
  for (const FakeRunner* runner : {&cannotStart, &listOnStandardOutput, &undecodable}) {
    config::SystemCompilerInfo info = probeSystemCompiler(*runner, environmentOf({}));
    EXPECT_TRUE(info.systemIncludeDirs.empty());
    // The version comes from the environment alone, so a failed compiler run does not affect it.
    EXPECT_EQ(info.msvcVersion, 1700);
  }
}

TEST(ProbeSystemCompiler, AMissingProgramOnTheRealRunnerGivesAnEmptyList) {
  config::SystemCompilerInfo info = probeSystemCompiler(
      util::systemProcessRunner(), environmentOf({{"CXX", "velmo-no-such-compiler"}}));
  EXPECT_TRUE(info.systemIncludeDirs.empty());
}

}  // namespace
}  // namespace velmo::commands
