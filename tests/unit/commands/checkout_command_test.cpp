/*
 * Runs checkoutProblem on a workspace that holds problems A and B, and compares the error text,
 * the output, the hook calls and the state file. A switch has to get past the name check, the
 * lock, the language step and the hooks before the state file changes, so a failure in any of them
 * leaves the old problem active. An empty argument and the problem that is already active end
 * early, without needing the lock.
 */
#include "velmo/commands/checkout_command.h"

#include <gmock/gmock.h>

#include "support/problems_fixture.h"
#include "support/stdout_capture.h"
#include "velmo/util/file_lock.h"

namespace velmo::commands {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class CheckoutTest : public test_support::ProblemsFixture {
 protected:
  void SetUp() override {
    ProblemsFixture::SetUp();
    makeProblem("A", "file,stdin,stdout");
    makeProblem("B", "file,stdin,stdout");
  }
  /// The command error's text (or ""), after everything printed.
  std::string checkout(const std::string& argument,
                       const std::optional<std::string>& language = std::nullopt) {
    std::string error;
    printed_ = test_support::capturedStdout([&] {
      error = run([&](config::Context& context) {
        checkoutProblem(context, argument, language, features_.table());
      });
    });
    return error;
  }
  std::string printed_;
};

TEST_F(CheckoutTest, SwitchesPrintsAndRunsHooksInOrder) {
  // The hooks follow this list as written: names match without letter case, the unknown one is
  // skipped, and beta, listed twice, is called twice.
  setVelmoIni("language: cpp\nfeatures: beta,ALPHA,nosuch,beta\n");
  setActive("B");
  EXPECT_EQ(checkout("/A\\"), "");
  EXPECT_EQ(printed_, "Checked out problem A\n");
  EXPECT_EQ(activeOnDisk(), "[core]\nproblem: A\n\n");
  EXPECT_THAT(features_.calls,
              ElementsAre("beta.checkedOut(A)", "alpha.checkedOut(A)", "beta.checkedOut(A)"));
  // Without a language argument the scaffold step does not run, so no source file appears.
  EXPECT_FALSE(fs::exists(dir("A") / "main.cpp"));
}

TEST_F(CheckoutTest, ActiveProblemIsOnlyReported) {
  setActive("A");
  // With the lock taken, a real switch would fail; success shows that the report for the active
  // problem does not need it.
  auto held = util::FileLock::tryLock(root_ / ".velmo" / "lock");
  EXPECT_EQ(checkout("A/"), "");
  EXPECT_EQ(printed_, "A: already checked out\n");
  EXPECT_THAT(features_.calls, IsEmpty());
  // Identifiers differing in case are different problems.
  makeProblem("a", "file,stdin,stdout");
  // The next call is a real switch and needs the lock.
  held.reset();
  EXPECT_EQ(checkout("a"), "");
  EXPECT_EQ(printed_, "Checked out problem a\n");
}

TEST_F(CheckoutTest, EmptyArgumentDoesNothing) {
  setActive("A");
  // The unknown language would be an error if it were looked at, so the empty argument must end
  // the command before that. The missing lock file shows that locking was not reached either.
  EXPECT_EQ(checkout("", "nosuch"), "");
  EXPECT_EQ(printed_, "");
  EXPECT_FALSE(fs::exists(root_ / ".velmo" / "lock"));
}

TEST_F(CheckoutTest, MissingOrOutsideProblemsDoNotExistAndOthersAreRefusedWithTheirReason) {
  fs::create_directories(dir("C") / ".velmoproblem");
  // Folders made by hand that the state file could not name.
  makeProblem("grp/a5", "file,stdin,stdout");
  makeProblem("caf\xe9", "file,stdin,stdout");
  // The first two exist but cannot be named in the state file, so each gets its own reason. The
  // others count as missing: C has no problem.ini, "/" is trimmed to an empty name, and paths with
  // ".." are refused even where they lead to a real problem, as A/../B does.
  const std::pair<std::string, std::string> cases[] = {
      {"grp/a5",
       "Problem grp/a5 can't be the active problem: its folder is not directly in the workspace "
       "root"},
      {"caf\xe9", "Problem caf\\xe9 can't be named in .velmo/config: its name is not valid UTF-8"},
      {"C", "Problem C doesn't exist"},
      {"nosuch", "Problem nosuch doesn't exist"},
      {"/", "Problem  doesn't exist"},
      {"..", "Problem .. doesn't exist"},
      {"A/../B", "Problem A/../B doesn't exist"},
      {"../" + root_.filename().string() + "/A",
       "Problem ../" + root_.filename().string() + "/A doesn't exist"},
  };
  setActive("B");
  for (const auto& [argument, message] : cases) {
    EXPECT_EQ(checkout(argument), message) << argument;
    EXPECT_EQ(printed_, "");
  }
  EXPECT_EQ(activeOnDisk(), "[core]\nproblem: B\n");
}

TEST_F(CheckoutTest, NoActiveProblemYetIsFine) {
  // The section is there but has no problem key; the checkout adds it.
  write(root_ / ".velmo" / "config", "[core]\n");
  EXPECT_EQ(checkout("A"), "");
  EXPECT_EQ(activeOnDisk(), "[core]\nproblem: A\n\n");
}

TEST_F(CheckoutTest, LanguageRunsTheScaffoldStepAlsoForTheActiveProblem) {
  // For the active problem the switch is all that happens, and all that is said.
  const std::pair<const char*, const char*> cases[] = {{"B", "Checked out problem A\n"}, {"A", ""}};
  for (const auto& [active, said] : cases) {
    setActive(active);
    // Removes what the earlier round made, so that the file found afterwards proves the scaffold
    // step ran in this round too.
    fs::remove(dir("A") / "main.cpp");
    features_.calls.clear();
    EXPECT_EQ(checkout("A", "SimpleCpp"), "") << active;
    EXPECT_EQ(printed_, said) << active;
    EXPECT_TRUE(fs::exists(dir("A") / "main.cpp"));
    // The language is stored under its own name, not in the spelling of the argument.
    EXPECT_EQ(read(dir("A") / ".velmoproblem" / "config"), "[problem]\nlanguage: simplec++\n\n");
    // The hooks for the scaffold come last, after those of a switch if there was one.
    EXPECT_EQ(features_.calls.back(), "beta.created(A)");
  }
}

TEST_F(CheckoutTest, LaterFailuresKeepTheOldActiveProblemOnDisk) {
  setActive("B");
  // The switch is said only once it is on disk.
  EXPECT_EQ(checkout("A", "nosuch"), "Unknown or unsupported language: nosuch");
  EXPECT_EQ(printed_, "");
  EXPECT_EQ(activeOnDisk(), "[core]\nproblem: B\n");

  features_.failingCall = "alpha.checkedOut(A)";
  EXPECT_EQ(checkout("A"), "alpha.checkedOut(A) failed");
  // No hook is called after the one that failed.
  EXPECT_EQ(features_.calls.back(), "alpha.checkedOut(A)");
  EXPECT_EQ(activeOnDisk(), "[core]\nproblem: B\n");
}

TEST_F(CheckoutTest, LockHeldElsewhereRefusesTheSwitchUnlessLockingIsOff) {
  setActive("B");
  auto held = util::FileLock::tryLock(root_ / ".velmo" / "lock");
  ASSERT_TRUE(held);
  EXPECT_EQ(checkout("A"), "Couldn't lock file " + (root_ / ".velmo" / "lock").string() +
                               ". Make sure that another instance of velmo is not running.");
  EXPECT_EQ(printed_, "");
  // The lock is still held here, so the success below comes from the setting alone.
  setVelmoIni("language: cpp\nfeatures: \nuse_lock: no\n");
  EXPECT_EQ(checkout("A"), "");
  EXPECT_EQ(activeOnDisk(), "[core]\nproblem: A\n\n");
}

}  // namespace
}  // namespace velmo::commands
