/*
 * Runs switchLanguage on small workspaces and checks its traces: the returned message, the stored
 * language, the scaffold files and the hook calls that features_ records. An empty message means
 * success. The refusal tests also check that no scaffold file was written. Together they fix an
 * order: the name is checked before the lock is taken, and the language is recorded before the
 * hooks run.
 */
#include "velmo/import/scaffold_step.h"

#include <gmock/gmock.h>

#include "support/problems_fixture.h"
#include "velmo/config/problem_files.h"
#include "velmo/util/file_lock.h"

namespace velmo::import {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Follows the path of the lock file in the expected message.
constexpr const char* kLockMessageEnd =
    ". Make sure that another instance of velmo is not running.";

class SwitchLanguageTest : public test_support::ProblemsFixture {
 protected:
  std::string switchTo(const std::string& name) {
    return run([&](config::Context& context) { switchLanguage(context, name, features_.table()); });
  }
  std::string languageOnDisk(const std::string& id = "p") const {
    return read(dir(id) / ".velmoproblem" / "config");
  }
};

TEST_F(SwitchLanguageTest, StoresTheCanonicalNameWritesTheScaffoldAndRunsHooks) {
  struct Case {
    std::string request;
    std::string stored;
  };
  // Seven spellings lead to three stored names: case is ignored, and both "CSharp" and "cs" become
  // "c#".
  const Case cases[] = {{"CPP", "c++"},
                        {"c++", "c++"},
                        {"SimpleCpp", "simplec++"},
                        {"simplec++", "simplec++"},
                        {"C#", "c#"},
                        {"CSharp", "c#"},
                        {"cs", "c#"}};
  makeProblem("p", "file,stdin,stdout", "none");
  setActive("p");
  for (const Case& c : cases) {
    // The matcher below wants exactly these two calls in this order, so the records of the round
    // before have to go.
    features_.calls.clear();
    EXPECT_EQ(switchTo(c.request), "") << c.request;
    // Compares the whole file, so a switch has to replace the earlier language line; a second line
    // or section would fail.
    EXPECT_EQ(languageOnDisk(), "[problem]\nlanguage: " + c.stored + "\n\n") << c.request;
    EXPECT_THAT(features_.calls, ElementsAre("alpha.created(p)", "beta.created(p)"));
  }
  // All rounds share one problem folder, so files of both languages must be there at the end: a
  // switch leaves the scaffold of the previous language alone.
  for (const char* file : {"main.cpp", "p.cpp", "p_test.cpp", "main.cs", "p.cs", "p_test.cs"}) {
    EXPECT_TRUE(fs::is_regular_file(dir() / file)) << file;
  }
}

TEST_F(SwitchLanguageTest, KeepsTheUsersFiles) {
  makeProblem("p", "file,stdin,stdout");
  setActive("p");
  // This name belongs to the scaffold. The switch must keep the text and still add the missing
  // main.cpp, so existing files are passed over one by one.
  write(dir() / "p.cpp", "my solution\n");
  EXPECT_EQ(switchTo("cpp"), "");
  EXPECT_EQ(read(dir() / "p.cpp"), "my solution\n");
  EXPECT_TRUE(fs::is_regular_file(dir() / "main.cpp"));
}

TEST_F(SwitchLanguageTest, HooksSeeTheRecordedLanguage) {
  makeProblem("p", "file,stdin,stdout", "none");
  setActive("p");
  std::string seen;
  // Called while the hooks run, so it sees the state as a hook would: already stored, and under
  // the canonical name.
  features_.observe = [&](config::Context& context, const std::string&) {
    seen = context.getPropText(config::readProblemState(context, "p"), "problem", "language");
  };
  EXPECT_EQ(switchTo("simplecpp"), "");
  EXPECT_EQ(seen, "simplec++");
}

TEST_F(SwitchLanguageTest, UnknownLanguageIsRefusedBeforeTheLock) {
  makeProblem("p", "file,stdin,stdout");
  setActive("p");
  EXPECT_EQ(switchTo("Xyz"), "Unknown or unsupported language: Xyz");
  EXPECT_FALSE(fs::exists(root_ / ".velmo" / "lock"));
  EXPECT_FALSE(fs::exists(dir() / "main.cpp"));
}

TEST_F(SwitchLanguageTest, FailsWithoutTouchingFilesWhenNoProblemCanTakeTheScaffold) {
  struct Case {
    std::string active;
    std::string message;
  };
  // Made by hand with a problem.ini but without the .velmoproblem folder, which is not enough to
  // count as a problem.
  fs::create_directories(dir("bare"));
  write(dir("bare") / "problem.ini", "[problem]\nname: bare\ntype: file,stdin,stdout\n");
  const Case cases[] = {
      {"", "No active problem. Switch to an existing problem with `velmo checkout <problemID>`"},
      {"bare", "No such problem"},
      {"../outside", "No such problem"},
  };
  for (const Case& c : cases) {
    setActive(c.active);
    EXPECT_EQ(switchTo("cpp"), c.message) << c.active;
  }
  EXPECT_THAT(features_.calls, IsEmpty());
  EXPECT_FALSE(fs::exists(dir("bare") / "main.cpp"));
  // The id "../outside" would lead to a sibling of the workspace root, where no folder may appear.
  EXPECT_FALSE(fs::exists(root_.parent_path() / "outside"));
}

TEST_F(SwitchLanguageTest, LockHeldElsewhereStopsTheStep) {
  makeProblem("p", "file,stdin,stdout");
  setActive("p");
  auto held = util::FileLock::tryLock(root_ / ".velmo" / "lock");
  ASSERT_TRUE(held);
  EXPECT_EQ(switchTo("cpp"),
            "Couldn't lock file " + (root_ / ".velmo" / "lock").string() + kLockMessageEnd);
  EXPECT_FALSE(fs::exists(dir() / "main.cpp"));

  // The lock is still held here, since held lives until the end of the test; the switch succeeds
  // because use_lock: no makes it go on without the lock.
  setVelmoIni("language: cpp\nfeatures:\nuse_lock: no\n");
  EXPECT_EQ(switchTo("cpp"), "");
  EXPECT_TRUE(fs::exists(dir() / "main.cpp"));
}

}  // namespace
}  // namespace velmo::import
