#include "velmo/import/problem_activation.h"

#include <gmock/gmock.h>

#include <string>
#include <utility>

#include "support/problems_fixture.h"
#include "support/stdout_capture.h"
#include "velmo/types/problem_type_text.h"
#include "velmo/util/file_lock.h"
#include "velmo/util/io_error.h"

namespace velmo::import {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

types::Problem problemOf(const std::string& id, const std::string& type,
                         const std::string& name = "") {
  return {name.empty() ? id : name, id, *types::parseProblemType(type)};
}

class ActivateNewProblemTest : public test_support::ProblemsFixture {
 protected:
  std::string activate(const types::Problem& problem) {
    fs::create_directories(dir(problem.problemId));
    return run(
        [&](config::Context& context) { activateNewProblem(context, problem, features_.table()); });
  }
  fs::path testDir(const std::string& id) const { return dir(id) / ".velmoproblem" / "test"; }
};

TEST_F(ActivateNewProblemTest, MakesACompleteActiveProblem) {
  setActive("old");
  EXPECT_EQ(activate(problemOf("aplusb", "file,stdin,stdout")), "");
  EXPECT_EQ(read(dir("aplusb") / "problem.ini"),
            "[problem]\ndouble_precision: 0.000001\nname: aplusb\ntype: file,stdin,stdout\n\n");
  EXPECT_EQ(read(dir("aplusb") / ".velmoproblem" / "config"), "[problem]\nlanguage: c++\n\n");
  EXPECT_EQ(read(testDir("aplusb") / "testList.txt"), "");
  EXPECT_EQ(activeOnDisk(), "[core]\nproblem: aplusb\n\n");
  for (const char* file : {"main.cpp", "aplusb.cpp", "aplusb_test.cpp"}) {
    EXPECT_TRUE(fs::is_regular_file(dir("aplusb") / file)) << file;
  }
  EXPECT_THAT(features_.calls, ElementsAre("alpha.created(aplusb)", "beta.created(aplusb)"));
}

TEST_F(ActivateNewProblemTest, RecordsNameAndTypeAndListsTheSamples) {
  fs::create_directories(dir("tc"));
  write(dir("tc") / "case1.in", "1\n");
  write(dir("tc") / "case1.out", "2\n");
  write(dir("tc") / "case2.in", "3\n");
  EXPECT_EQ(activate(problemOf("tc", "topcoder,Sum,add:long,a:vint", "Sum of ärrays")), "");
  EXPECT_EQ(read(dir("tc") / "problem.ini"),
            "[problem]\ndouble_precision: 0.000001\nname: Sum of ärrays\n"
            "type: topcoder,Sum,add:long,a:vint\n\n");
  EXPECT_EQ(read(testDir("tc") / "testList.txt"), "case1 Run\ncase2 Run\n");
  EXPECT_TRUE(fs::is_regular_file(dir("tc") / "topcoder_serialize.h"));
  EXPECT_FALSE(fs::exists(dir("tc") / "main.cpp"));
}

TEST_F(ActivateNewProblemTest, UnknownDefaultLanguageKeepsTheFilesButNotTheSwitch) {
  setVelmoIni("language: nosuch\nfeatures: alpha\n");
  setActive("old");
  EXPECT_EQ(activate(problemOf("p", "file,stdin,stdout")),
            "Unknown or unsupported language: nosuch");
  EXPECT_EQ(read(dir() / ".velmoproblem" / "config"), "[problem]\nlanguage: c++\n\n");
  EXPECT_TRUE(fs::is_regular_file(dir() / "problem.ini"));
  EXPECT_TRUE(fs::is_regular_file(testDir("p") / "testList.txt"));
  EXPECT_FALSE(fs::exists(dir() / "main.cpp"));
  EXPECT_EQ(activeOnDisk(), "[core]\nproblem: old\n");
  EXPECT_THAT(features_.calls, IsEmpty());
}

TEST_F(ActivateNewProblemTest, RecordedLanguageIsOnDiskEvenWhenTheCommandFailsLater) {
  setVelmoIni("language: simplecpp\nfeatures: alpha\n");
  fs::create_directories(dir("p"));
  EXPECT_EQ(run([&](config::Context& context) {
              activateNewProblem(context, problemOf("p", "file,stdin,stdout"), features_.table());
              config::throwMessage("a later step failed");
            }),
            "a later step failed");
  EXPECT_EQ(read(dir("p") / ".velmoproblem" / "config"), "[problem]\nlanguage: simplec++\n\n");
  EXPECT_EQ(activeOnDisk(), "[core]\nproblem: \n");
}

TEST_F(ActivateNewProblemTest, MissingDefaultLanguageIsAConfigurationError) {
  setVelmoIni("features: alpha\n");
  EXPECT_THAT(activate(problemOf("p", "file,stdin,stdout")),
              ::testing::StartsWith("Config parser error: "));
  EXPECT_TRUE(fs::is_regular_file(dir() / "problem.ini"));
}

TEST_F(ActivateNewProblemTest, LockHeldElsewhereCreatesNothing) {
  auto held = util::FileLock::tryLock(root_ / ".velmo" / "lock");
  ASSERT_TRUE(held);
  EXPECT_THAT(activate(problemOf("p", "file,stdin,stdout")),
              ::testing::StartsWith("Couldn't lock file "));
  EXPECT_FALSE(fs::exists(dir() / ".velmoproblem"));
  EXPECT_FALSE(fs::exists(dir() / "problem.ini"));
}

class SaveParsedProblemTest : public test_support::ProblemsFixture {
 protected:
  std::string save(const types::Problem& problem, const std::vector<types::TestCase>& tests) {
    return run([&](config::Context& context) {
      saveParsedProblem(context, problem, tests, features_.table());
    });
  }
};

TEST_F(SaveParsedProblemTest, WritesTheSamplesUnchangedAndActivates) {
  std::vector<types::TestCase> tests(10, {"x", "y"});
  tests[0] = {"1 2\n", "3\n"};
  tests[1] = {"a\r\nb", ""};
  std::string error;
  EXPECT_EQ(test_support::capturedStdout(
                [&] { error = save(problemOf("A", "file,stdin,stdout", "Long name"), tests); }),
            "Problem successfully parsed into folder A\n");
  EXPECT_EQ(error, "");
  EXPECT_EQ(read(dir("A") / "case1.in"), "1 2\n");
  EXPECT_EQ(read(dir("A") / "case1.out"), "3\n");
  EXPECT_EQ(read(dir("A") / "case2.in"), "a\r\nb");
  EXPECT_TRUE(fs::is_regular_file(dir("A") / "case2.out"));
  EXPECT_EQ(read(dir("A") / "case2.out"), "");
  EXPECT_EQ(read(dir("A") / "case10.in"), "x");
  EXPECT_FALSE(fs::exists(dir("A") / "case01.in"));
  EXPECT_THAT(read(dir("A") / ".velmoproblem" / "test" / "testList.txt"),
              ::testing::HasSubstr("case10 Run\n"));
  EXPECT_EQ(activeOnDisk(), "[core]\nproblem: A\n\n");
}

TEST_F(SaveParsedProblemTest, RefusesTakenAndUnsafeNamesBeforeWriting) {
  fs::create_directories(dir("A"));
  EXPECT_EQ(save(problemOf("A", "file,stdin,stdout"), {{"1", "2"}}),
            "Problem directory already exists: " + dir("A").string());
  EXPECT_FALSE(fs::exists(dir("A") / "case1.in"));

  // The identifier is shown quoted, so that a line break or an outer blank shows.
  const std::pair<const char*, const char*> refused[] = {{"..", "\"..\""},
                                                         {"a/b", "\"a/b\""},
                                                         {"", "\"\""},
                                                         {"timus1\n", "\"timus1\\n\""},
                                                         {"A ", "\"A \""}};
  for (const auto& [id, shown] : refused) {
    EXPECT_EQ(save(problemOf(id, "file,stdin,stdout"), {{"1", "2"}}),
              std::string("Problem ID can't name a problem folder: ") + shown);
  }
  EXPECT_EQ(save(problemOf("main", "file,stdin,stdout"), {{"1", "2"}}),
            "Problem ID main is reserved: velmo writes its own main.cpp");
  EXPECT_FALSE(fs::exists(dir("main")));
  EXPECT_EQ(activeOnDisk(), "[core]\nproblem: \n");
}

TEST_F(SaveParsedProblemTest, FileInTheWayIsAnInputOutputFailure) {
  write(dir("A"), "not a folder");
  EXPECT_THROW(save(problemOf("A", "file,stdin,stdout"), {}), util::IoError);
  EXPECT_EQ(read(dir("A")), "not a folder");
}

}  // namespace
}  // namespace velmo::import
