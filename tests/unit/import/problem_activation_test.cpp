/*
 * Follows a problem from its description to a folder on disk that becomes the active problem. Each
 * test runs a call with a configuration context, then compares the error text with what was
 * written: problem.ini, the recorded language, the samples, the generated sources and the active
 * problem. Creation is also checked for the order of its steps, its lock and its staging area, and
 * saving a parsed problem for its sample files, its refused identifiers and its success message.
 */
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

// An empty name falls back to the identifier. The type text must be one that parses, since the
// result is dereferenced directly.
types::Problem problemOf(const std::string& id, const std::string& type,
                         const std::string& name = "") {
  return {name.empty() ? id : name, id, *types::parseProblemType(type)};
}

class CreateNewProblemTest : public test_support::ProblemsFixture {
 protected:
  std::string create(const types::Problem& problem,
                     const std::vector<types::TestCase>& samples = {}) {
    return run([&](config::Context& context) {
      createNewProblem(context, problem, samples, features_.table());
    });
  }
  fs::path testDir(const std::string& id) const { return dir(id) / ".velmoproblem" / "test"; }
  fs::path stagingArea() const { return root_ / ".velmo" / "staging"; }
  std::size_t staged() const {
    // Iterating over a missing directory would throw, so a staging area that was never created
    // counts as empty.
    if (!fs::exists(stagingArea())) return 0;
    // Counts direct entries only: a folder is one entry however many files it holds.
    return std::distance(fs::directory_iterator(stagingArea()), fs::directory_iterator());
  }
};

TEST_F(CreateNewProblemTest, MakesACompleteActiveProblem) {
  // Another problem is active first, so the check of the active problem below proves a real
  // switch.
  setActive("old");
  EXPECT_EQ(create(problemOf("aplusb", "file,stdin,stdout")), "");
  EXPECT_EQ(read(dir("aplusb") / "problem.ini"),
            "[problem]\ndouble_precision: 0.000001\nname: aplusb\ntype: file,stdin,stdout\n\n");
  EXPECT_EQ(read(dir("aplusb") / ".velmoproblem" / "config"), "[problem]\nlanguage: c++\n\n");
  // Without samples the list file is expected to be empty.
  EXPECT_EQ(read(testDir("aplusb") / "testList.txt"), "");
  EXPECT_EQ(activeOnDisk(), "[core]\nproblem: aplusb\n\n");
  for (const char* file : {"main.cpp", "aplusb.cpp", "aplusb_test.cpp"}) {
    EXPECT_TRUE(fs::is_regular_file(dir("aplusb") / file)) << file;
  }
  EXPECT_THAT(features_.calls, ElementsAre("alpha.created(aplusb)", "beta.created(aplusb)"));
  // A successful creation leaves nothing behind in the staging area.
  EXPECT_EQ(staged(), 0u);
}

TEST_F(CreateNewProblemTest, RecordsNameAndTypeAndListsTheSamples) {
  EXPECT_EQ(create(problemOf("tc", "topcoder,Sum,add:long,a:vint", "Sum of ärrays"),
                   {{"1\n", "2\n"}, {"3\n", "4\n"}}),
            "");
  // The name is written with its non-ASCII letter unchanged, and the type keeps its full
  // signature.
  EXPECT_EQ(read(dir("tc") / "problem.ini"),
            "[problem]\ndouble_precision: 0.000001\nname: Sum of ärrays\n"
            "type: topcoder,Sum,add:long,a:vint\n\n");
  EXPECT_EQ(read(testDir("tc") / "testList.txt"), "case1 Run\ncase2 Run\n");
  // The second sample is {"3\n", "4\n"}, so its expected output is stored under the test folder as
  // case2.etalon.
  EXPECT_EQ(read(testDir("tc") / "case2.etalon"), "4\n");
  // A topcoder problem gets this header and no main.cpp, whereas the file and stdin type above
  // gets main.cpp.
  EXPECT_TRUE(fs::is_regular_file(dir("tc") / "topcoder_serialize.h"));
  EXPECT_FALSE(fs::exists(dir("tc") / "main.cpp"));
}

// Fixes the order of steps: the folder with problem.ini and samples is in place before the default
// language is applied. A failure there leaves those files, but no sources, no activation and no
// feature calls.
TEST_F(CreateNewProblemTest, UnknownDefaultLanguageLeavesTheWholeProblemButNotTheSwitch) {
  setVelmoIni("language: cobol\nfeatures: alpha\n");
  setActive("old");
  EXPECT_EQ(create(problemOf("p", "file,stdin,stdout"), {{"1\n", "2\n"}}),
            "Unknown or unsupported language: cobol");
  // The recorded language is c++ even though cobol was configured, so the failed switch leaves no
  // trace of the unknown name.
  EXPECT_EQ(read(dir() / ".velmoproblem" / "config"), "[problem]\nlanguage: c++\n\n");
  EXPECT_TRUE(fs::is_regular_file(dir() / "problem.ini"));
  EXPECT_EQ(read(dir() / "case1.in"), "1\n");
  EXPECT_EQ(read(testDir("p") / "testList.txt"), "case1 Run\n");
  EXPECT_FALSE(fs::exists(dir() / "main.cpp"));
  EXPECT_EQ(activeOnDisk(), "[core]\nproblem: old\n");
  EXPECT_THAT(features_.calls, IsEmpty());
  // The folder is the problem's now: a retry reports it and changes nothing.
  EXPECT_EQ(create(problemOf("p", "file,stdin,stdout"), {{"x", "y"}}),
            "Problem directory already exists: " + dir().string());
  // The retry brought "x" as its input, so the old content proves that the samples were not
  // overwritten.
  EXPECT_EQ(read(dir() / "case1.in"), "1\n");
}

TEST_F(CreateNewProblemTest, RecordedLanguageAndActivationAreOnDiskEvenWhenTheCommandFailsLater) {
  setVelmoIni("language: simplecpp\nfeatures: alpha\n");
  EXPECT_EQ(run([&](config::Context& context) {
              createNewProblem(context, problemOf("p", "file,stdin,stdout"), {}, features_.table());
              // Fails after creation has returned, so the state checked below can't depend on the
              // whole command succeeding.
              config::throwMessage("a later step failed");
            }),
            "a later step failed");
  // The configured alias simplecpp is recorded as simplec++.
  EXPECT_EQ(read(dir("p") / ".velmoproblem" / "config"), "[problem]\nlanguage: simplec++\n\n");
  EXPECT_EQ(activeOnDisk(), "[core]\nproblem: p\n\n");
}

TEST_F(CreateNewProblemTest, MissingDefaultLanguageIsAConfigurationError) {
  setVelmoIni("features: alpha\n");
  EXPECT_THAT(create(problemOf("p", "file,stdin,stdout")),
              ::testing::StartsWith("Config parser error: "));
  // The default language is needed only after the problem files are in place, so they remain
  // although the command failed.
  EXPECT_TRUE(fs::is_regular_file(dir() / "problem.ini"));
}

TEST_F(CreateNewProblemTest, LockHeldElsewhereCreatesNothing) {
  // The lock must stay held until create() has returned; letting it go earlier would allow the
  // creation to succeed.
  auto held = util::FileLock::tryLock(root_ / ".velmo" / "lock");
  ASSERT_TRUE(held);
  EXPECT_THAT(create(problemOf("p", "file,stdin,stdout"), {{"1", "2"}}),
              ::testing::StartsWith("Couldn't lock file "));
  // Neither the problem folder nor a staging entry may exist, so the lock has to be taken before
  // the first write.
  EXPECT_FALSE(fs::exists(dir()));
  EXPECT_EQ(staged(), 0u);
}

TEST_F(CreateNewProblemTest, WhatKilledRunsLeftIsRemovedUnderTheLockOnly) {
  // One leftover is a folder and the other a plain file, so the cleanup has to cope with both
  // kinds.
  write(stagingArea() / "4242.0" / "problem.ini", "half a problem");
  write(stagingArea() / "4242.1", "a stray file");
  // An older version marked the folder it was filling; the mark means nothing now.
  write(dir("old") / ".velmo-incomplete", "");
  write(dir("old") / "case1.in", "mine");

  setVelmoIni("language: cpp\nfeatures: \nuse_lock: no\n");
  EXPECT_EQ(create(problemOf("p", "file,stdin,stdout")), "");
  EXPECT_EQ(staged(), 2u) << "without the lock another run may be filling them";

  setVelmoIni("language: cpp\nfeatures: \n");
  EXPECT_EQ(create(problemOf("old", "file,stdin,stdout")),
            "Problem directory already exists: " + dir("old").string());
  // This creation was refused, yet the leftovers are gone, so the cleanup doesn't depend on the
  // creation succeeding.
  EXPECT_EQ(staged(), 0u);
  EXPECT_FALSE(fs::exists(dir("old") / ".velmo-incomplete"));
  // Only the old mark is removed from an existing folder: the user's sample stays and no
  // problem.ini is added.
  EXPECT_EQ(read(dir("old") / "case1.in"), "mine");
  EXPECT_FALSE(fs::exists(dir("old") / "problem.ini"));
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
  // Ten samples are enough to reach a two-digit number, which shows that names are not padded:
  // case1 and case10, never case01.
  std::vector<types::TestCase> tests(10, {"x", "y"});
  tests[0] = {"1 2\n", "3\n"};
  // The carriage return and the missing final line break must survive, so the text may not be
  // normalised on the way to disk.
  tests[1] = {"a\r\nb", ""};
  std::string error;
  EXPECT_EQ(test_support::capturedStdout(
                [&] { error = save(problemOf("A", "file,stdin,stdout", "Long name"), tests); }),
            "Problem successfully parsed into folder A\n");
  EXPECT_EQ(error, "");
  EXPECT_EQ(read(dir("A") / "case1.in"), "1 2\n");
  EXPECT_EQ(read(dir("A") / "case1.out"), "3\n");
  EXPECT_EQ(read(dir("A") / "case2.in"), "a\r\nb");
  // An empty output still needs its own file, so existence is checked separately from content.
  EXPECT_TRUE(fs::is_regular_file(dir("A") / "case2.out"));
  EXPECT_EQ(read(dir("A") / "case2.out"), "");
  EXPECT_EQ(read(dir("A") / "case10.in"), "x");
  EXPECT_FALSE(fs::exists(dir("A") / "case01.in"));
  EXPECT_THAT(read(dir("A") / ".velmoproblem" / "test" / "testList.txt"),
              ::testing::HasSubstr("case10 Run\n"));
  EXPECT_EQ(activeOnDisk(), "[core]\nproblem: A\n\n");
}

TEST_F(SaveParsedProblemTest, RefusesTakenAndUnsafeNamesBeforeWriting) {
  // The folder is empty, and even so it counts as taken.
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
  // An identifier becomes a folder name directly under the workspace root. ".." and "a/b" would
  // point elsewhere, and an empty one would name the root itself.
  for (const auto& [id, shown] : refused) {
    EXPECT_EQ(save(problemOf(id, "file,stdin,stdout"), {{"1", "2"}}),
              std::string("Problem ID can't name a problem folder: ") + shown);
  }
  // The sources include a file named after the identifier, as aplusb.cpp above, so main would
  // collide with the generated main.cpp.
  EXPECT_EQ(save(problemOf("main", "file,stdin,stdout"), {{"1", "2"}}),
            "Problem ID main is reserved: velmo writes its own main.cpp");
  EXPECT_FALSE(fs::exists(dir("main")));
  EXPECT_EQ(activeOnDisk(), "[core]\nproblem: \n");
}

TEST_F(SaveParsedProblemTest, FileInTheWayIsAnInputOutputFailure) {
  write(dir("A"), "not a folder");
  // This failure arrives as an exception of its own type instead of error text, so run() lets it
  // through.
  EXPECT_THROW(save(problemOf("A", "file,stdin,stdout"), {}), util::IoError);
  EXPECT_EQ(read(dir("A")), "not a folder");
}

}  // namespace
}  // namespace velmo::import
