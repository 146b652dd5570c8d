/*
 * Tests withWorkspaceLock, which runs a step while .velmo/lock is held and commits the step's
 * config changes and printed lines when the outermost scope ends. The lock is watched from outside
 * in two ways: otherProcessTries probes it from another process, and OtherProcessHoldingTheLock
 * keeps it taken so that requests meet a conflict. The fixture adds a third view through the
 * in-memory have_lock option of a Context. Settings are written to velmo.ini before the Context
 * that is to read them is built, so tests that change use_lock build a new Context for each value.
 */
#include "velmo/config/workspace_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "support/lock_probe.h"
#include "support/stdout_capture.h"
#include "support/temp_workspace.h"
#include "velmo/config/context.h"
#include "velmo/util/console.h"
#include "velmo/util/file_lock.h"
#include "velmo/util/io_error.h"

// posix_spawnp takes the child's environment explicitly; passing the test's own keeps PATH, and so
// sh, available to flock(1).
extern char** environ;

namespace velmo::config {
namespace {

namespace fs = std::filesystem;
using test_support::messageOf;
using test_support::otherProcessTries;

/// flock(1) in another process, holding the lock until it is stopped.
class OtherProcessHoldingTheLock {
 public:
  // Returns only once the lock is really held, so a test can go straight on to the conflict. One
  // pipe becomes the child's standard input and keeps it alive, the other its standard output and
  // carries the word that the lock is taken.
  explicit OtherProcessHoldingTheLock(const fs::path& lockFile) {
    int toChild[2], fromChild[2];
    if (::pipe(toChild) != 0 || ::pipe(fromChild) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
    // The child must not keep the write end of its own input pipe: cat would then never see end of
    // file, and stop() would wait forever.
    posix_spawn_file_actions_addclose(&actions, toChild[1]);
    posix_spawn_file_actions_addclose(&actions, fromChild[0]);
    std::string path = lockFile.string();
    // Holds the lock until its standard input ends.
    const char* argv[] = {
        "flock", "--exclusive", path.c_str(), "sh", "-c", "echo held; cat >/dev/null", nullptr};
    int spawned =
        ::posix_spawnp(&pid_, "flock", &actions, nullptr, const_cast<char**>(argv), environ);
    // With the child started, the parent closes its copies of the child's pipe ends. If it kept
    // fromChild[1], the read below would block instead of returning 0 when the child exits without
    // printing.
    posix_spawn_file_actions_destroy(&actions);
    ::close(toChild[0]);
    ::close(fromChild[1]);
    // From here on, a non-negative input_ marks a child that stop() has to end.
    input_ = toChild[1];
    if (spawned != 0) throw std::runtime_error("cannot start flock(1)");
    char buffer[8] = {};
    // Blocks until the shell prints, and flock(1) starts the shell only after taking the lock.
    // Four bytes are enough for "held"; the newline of echo is left unread.
    ssize_t got = ::read(fromChild[0], buffer, 4);
    ::close(fromChild[0]);
    if (got != 4) throw std::runtime_error("flock(1) did not take the lock");
  }
  ~OtherProcessHoldingTheLock() { stop(); }
  // Closing the pipe ends cat, then the shell, then flock(1). Waiting for the child means that the
  // lock is free when this returns, so a test may lock on the next line.
  void stop() {
    if (input_ < 0) return;
    ::close(input_);
    // Makes a second call do nothing, so the destructor may follow an explicit stop() without
    // closing the descriptor twice.
    input_ = -1;
    ::waitpid(pid_, nullptr, 0);
  }

 private:
  pid_t pid_ = -1;
  int input_ = -1;
};

// A workspace with locking left at its default. Tests that need another velmo.ini overwrite it
// before they build their Context.
class WorkspaceLockTest : public test_support::TempWorkspace {
 protected:
  void SetUp() override {
    TempWorkspace::SetUp();
    // There is no use_lock here, and a missing one counts as true.
    write("velmo.ini", "[core]\nfeatures: \nlanguage: cpp\n\n");
    // Just the path: the file itself appears when something first locks it.
    lockFile_ = root_ / ".velmo" / "lock";
  }

  // Reads have_lock from the config that the context keeps under the empty path, which is no file
  // on disk. "missing" means that the option was never set, which differs from the "no" left
  // behind by a released lock. The lookup with at() throws if that config or its DEFAULT section
  // is absent.
  std::string haveLock(Context& context) {
    const ConfigInMemory& temporary = context.configFiles().at(fs::path());
    auto options = temporary.configParser.sections.at("DEFAULT");
    auto found = options.find("have_lock");
    return found == options.end() ? "missing" : found->second;
  }

  fs::path lockFile_;
};

// In these tests the probe gives 7 while the lock is held and 0 when it could take the lock
// itself.
TEST_F(WorkspaceLockTest, HoldsTheLockWhileTheStepRuns) {
  Context context(root_);
  int result = withWorkspaceLock(context, [&] {
    EXPECT_EQ(otherProcessTries(lockFile_), 7);
    EXPECT_EQ(haveLock(context), "yes");
    return 42;
  });
  // The value returned by the step is handed on to the caller.
  EXPECT_EQ(result, 42);
  EXPECT_EQ(haveLock(context), "no");
  EXPECT_EQ(otherProcessTries(lockFile_), 0);
  // The file stays, empty.
  ASSERT_TRUE(fs::is_regular_file(lockFile_));
  EXPECT_EQ(fs::file_size(lockFile_), 0u);
}

// No patience is set on this context, so a held lock leads to a refusal, and the step must not
// have started by then.
TEST_F(WorkspaceLockTest, FailsAtOnceWhileAnotherProcessHoldsIt) {
  OtherProcessHoldingTheLock other(lockFile_);
  Context context(root_);
  bool ran = false;
  EXPECT_EQ(messageOf([&] { withWorkspaceLock(context, [&] { ran = true; }); }),
            "Couldn't lock file " + root_.string() +
                "/.velmo/lock. Make sure that another instance of velmo is not running.");
  EXPECT_FALSE(ran);

  // The child is gone when stop() returns, so the same context that was refused can now take the
  // lock.
  other.stop();
  withWorkspaceLock(context, [&] { ran = true; });
  EXPECT_TRUE(ran);
}

// The lock belongs to one context and not to the whole process. If it were counted per process,
// the second context would slip in beside the first.
TEST_F(WorkspaceLockTest, AnotherContextOfTheSameProcessIsRefusedToo) {
  Context first(root_);
  Context second(root_);
  withWorkspaceLock(first, [&] {
    EXPECT_EQ(messageOf([&] { withWorkspaceLock(second, [] {}); }),
              "Couldn't lock file " + lockFile_.string() +
                  ". Make sure that another instance of velmo is not running.");
  });
  EXPECT_NO_THROW(withWorkspaceLock(second, [] {}));
}

// Only the outermost scope takes and releases the lock. The checks after the inner scopes matter
// most: have_lock is still "yes" and other processes are still refused, so leaving an inner scope
// has released nothing.
TEST_F(WorkspaceLockTest, NestedRequestsPassThrough) {
  Context context(root_);
  withWorkspaceLock(context, [&] {
    // Opening the file a second time would conflict with our own lock.
    withWorkspaceLock(context, [&] {
      withWorkspaceLock(context, [&] { EXPECT_EQ(haveLock(context), "yes"); });
      EXPECT_EQ(haveLock(context), "yes");
    });
    EXPECT_EQ(haveLock(context), "yes");
    EXPECT_EQ(otherProcessTries(lockFile_), 7);
  });
  EXPECT_EQ(otherProcessTries(lockFile_), 0);

  // One after the other in one command: each takes and releases the lock.
  for (int i = 0; i < 2; ++i) {
    // The scope count must be back at zero after each round, or the second round would pass as a
    // nested one without taking the lock.
    withWorkspaceLock(context, [&] { EXPECT_EQ(otherProcessTries(lockFile_), 7); });
    EXPECT_EQ(otherProcessTries(lockFile_), 0);
  }
}

// Lock patience is a longest wait together with a stop token. The holder is a FileLock of this
// same process, which conflicts with the context just as a foreign one does.
TEST_F(WorkspaceLockTest, APatientRequestWaitsForTheHolderOrAStop) {
  const std::string refusal = "Couldn't lock file " + lockFile_.string() +
                              ". Make sure that another instance of velmo is not running.";
  std::optional<util::FileLock> held = util::FileLock::tryLock(lockFile_);
  ASSERT_TRUE(held);

  // Let go while the request waits: it gets the lock.
  Context patient(root_);
  // An empty token can't request a stop. The minute is only an upper bound; the lock comes free
  // after about 200 ms.
  patient.setLockPatience({std::chrono::minutes(1), {}});
  std::thread releaser([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    held->release();
  });
  bool ran = false;
  withWorkspaceLock(patient, [&] { ran = true; });
  // The thread uses held by reference, so it must have ended before held is assigned again below.
  releaser.join();
  EXPECT_TRUE(ran);

  // A holder that stays: the patience runs out, or a stop ends the wait.
  held = util::FileLock::tryLock(lockFile_);
  // Taking the lock here also shows that the patient scope gave it back.
  ASSERT_TRUE(held);
  Context brief(root_);
  brief.setLockPatience({std::chrono::milliseconds(100), {}});
  // Running out of patience gives the same text as a refusal without waiting, so callers need not
  // tell the two apart.
  EXPECT_EQ(messageOf([&] { withWorkspaceLock(brief, [] {}); }), refusal);
  std::stop_source stop;
  Context stopped(root_);
  // The wait could last a minute, so it is the stop after 200 ms that is meant to end it.
  stopped.setLockPatience({std::chrono::minutes(1), stop.get_token()});
  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    stop.request_stop();
  });
  EXPECT_EQ(messageOf([&] { withWorkspaceLock(stopped, [] {}); }), refusal);
  stopper.join();
}

// The outermost scope is where a command's changes are committed: an inner
// scope writes nothing that a later failure of the command must take back,
// and what is said under the scope follows the writes, with the lock on or
// off.
TEST_F(WorkspaceLockTest, OnlyTheOutermostScopeWritesAndItsLinesFollowTheWrites) {
  // The commit at the end of the outermost scope must not depend on the lock, so both settings
  // have to give identical results.
  for (const char* useLock : {"yes", "no"}) {
    SCOPED_TRACE(useLock);
    write("velmo.ini", std::string("[core]\nuse_lock: ") + useLock + "\n");
    write(".velmo/state", "[core]\nproblem: a\n\n");
    Context context(root_);
    const ConfigFileHandle state = context.readConfigFile(root_ / ".velmo" / "state");
    std::string onDiskAfterInner;
    // The capture encloses the outermost scope because the lines come out only when that scope
    // ends.
    const std::string said = test_support::capturedStdout([&] {
      withWorkspaceLock(context, [&] {
        withWorkspaceLock(context, [&] {
          // Changes the state in memory; the file keeps "problem: a" until the outer scope
          // commits.
          context.setProp<std::string>(state, "core", "problem", "b");
          util::putTextLn("switched");
        });
        onDiskAfterInner = read(".velmo/state");
        // The text read ends in two newlines and putTextLn adds one, hence the three newlines at
        // the end of the expected output.
        util::putTextLn("done: " + read(".velmo/state"));
      });
    });
    EXPECT_EQ(onDiskAfterInner, "[core]\nproblem: a\n\n");
    EXPECT_EQ(read(".velmo/state"), "[core]\nproblem: b\n\n");
    // Both lines were said after the write, though the second read the disk before it.
    EXPECT_EQ(said, "switched\ndone: [core]\nproblem: a\n\n\n");
  }
}

// When the outer step throws, its pending change is dropped, even though the inner scope that made
// it had ended normally. The line said before the failure still appears, because it doesn't depend
// on a write that failed.
TEST_F(WorkspaceLockTest, AFailureAfterAnInnerScopeWritesNothingAndSaysTheLinesBeforeIt) {
  for (const char* useLock : {"yes", "no"}) {
    SCOPED_TRACE(useLock);
    write("velmo.ini", std::string("[core]\nuse_lock: ") + useLock + "\n");
    write(".velmo/state", "[core]\nproblem: a\n\n");
    Context context(root_);
    const ConfigFileHandle state = context.readConfigFile(root_ / ".velmo" / "state");
    const std::string said = test_support::capturedStdout([&] {
      EXPECT_EQ(messageOf([&] {
                  withWorkspaceLock(context, [&] {
                    withWorkspaceLock(context, [&] {
                      context.setProp<std::string>(state, "core", "problem", "b");
                      util::putTextLn("created");
                    });
                    throwMessage("Unknown or unsupported language: java");
                  });
                }),
                "Unknown or unsupported language: java");
    });
    EXPECT_EQ(said, "created\n");
    EXPECT_EQ(read(".velmo/state"), "[core]\nproblem: a\n\n");
    // Both scopes were closed while the exception passed through. A count left above zero would
    // make the next request look nested.
    EXPECT_EQ(context.openLockScopes(), 0);
  }
}

// createConfigFile only registers the file, so the failure comes in the commit, after the step has
// ended normally. The line claiming success must then not be shown, and the lock must still be
// released.
TEST_F(WorkspaceLockTest, AWriteThatFailsDropsTheLinesThatWouldReportIt) {
  write("blocker", "a file where a folder is needed");
  Context context(root_);
  const std::string said = test_support::capturedStdout([&] {
    EXPECT_THROW(withWorkspaceLock(context,
                                   [&] {
                                     context.createConfigFile(root_ / "blocker" / "config",
                                                              emptyIniConfig());
                                     util::putTextLn("Checked out problem p");
                                   }),
                 util::IoError);
  });
  EXPECT_EQ(said, "");
  EXPECT_EQ(otherProcessTries(lockFile_), 0);
}

// The spellings cover several words for false in mixed case. have_lock stays "missing" because it
// is set only when a lock is really taken.
TEST_F(WorkspaceLockTest, UseLockFalseSkipsTheLockFile) {
  for (const char* value : {"no", "No", "off", "FALSE", "disabled", "0"}) {
    SCOPED_TRACE(value);
    write("velmo.ini", std::string("[core]\nuse_lock: ") + value + "\n");
    Context context(root_);
    bool ran = false;
    withWorkspaceLock(context, [&] { ran = true; });
    EXPECT_TRUE(ran);
    EXPECT_FALSE(fs::exists(lockFile_));
    EXPECT_EQ(haveLock(context), "missing");
  }
  // Off means off, also while another process holds the lock.
  write("velmo.ini", "[core]\nuse_lock: no\n");
  // flock(1) creates the lock file, so this part has to follow the loop, which checks that the
  // file does not exist.
  OtherProcessHoldingTheLock other(lockFile_);
  Context context(root_);
  EXPECT_NO_THROW(withWorkspaceLock(context, [] {}));
}

// use_lock is parsed before the lock file is opened, so a bad value leaves no file behind.
TEST_F(WorkspaceLockTest, AMalformedUseLockIsAnErrorBeforeAnythingIsLocked) {
  write("velmo.ini", "[core]\nuse_lock: maybe\n");
  Context context(root_);
  bool ran = false;
  EXPECT_EQ(messageOf([&] { withWorkspaceLock(context, [&] { ran = true; }); }),
            "Couldn't parse option maybe");
  EXPECT_FALSE(ran);
  EXPECT_FALSE(fs::exists(lockFile_));
}

// If the written have_lock counted, the context would believe that it already holds the lock and
// would run the step beside the other process. The refusal shows that only the in-memory value is
// used.
TEST_F(WorkspaceLockTest, HaveLockWrittenIntoVelmoIniIsIgnored) {
  write("velmo.ini", "[DEFAULT]\nhave_lock: yes\n\n[core]\nhave_lock: yes\n");
  OtherProcessHoldingTheLock other(lockFile_);
  Context context(root_);
  EXPECT_EQ(messageOf([&] { withWorkspaceLock(context, [] {}); }),
            "Couldn't lock file " + lockFile_.string() +
                ". Make sure that another instance of velmo is not running.");
}

TEST_F(WorkspaceLockTest, FailuresOfTheStepReleaseTheLockAndPassUnchanged) {
  Context context(root_);
  ConfigError error = test_support::commandErrorOf([&] {
    withWorkspaceLock(context, [&] { throwMessage("Unknown or unsupported language: x"); });
  });
  EXPECT_EQ(error.text, "Unknown or unsupported language: x");
  EXPECT_EQ(otherProcessTries(lockFile_), 0);
  // Either "no" or "missing" would do here; what matters is that the context no longer claims the
  // lock.
  EXPECT_NE(haveLock(context), "yes");

  // An error that is not a command error keeps its type and releases the lock as well.
  EXPECT_THROW(withWorkspaceLock(context, [] { throw util::IoError("disk gone"); }), util::IoError);
  EXPECT_EQ(otherProcessTries(lockFile_), 0);

  // A caller that catches the error goes on and can lock again.
  catchError(
      context, [&] { withWorkspaceLock(context, [] { throwMessage("boom"); }); },
      [](const ConfigError&) {});
  bool ran = false;
  withWorkspaceLock(context, [&] {
    ran = true;
    EXPECT_EQ(otherProcessTries(lockFile_), 7);
  });
  EXPECT_TRUE(ran);
}

// The lock file is opened without truncating it, and its content plays no part in locking.
TEST_F(WorkspaceLockTest, KeepsTheContentOfAnExistingLockFile) {
  write(".velmo/lock", "left by someone");
  Context context(root_);
  for (int i = 0; i < 3; ++i) withWorkspaceLock(context, [] {});
  EXPECT_EQ(read(".velmo/lock"), "left by someone");
}

// Locking creates the file but not its folder, and the step must not run without the lock.
TEST_F(WorkspaceLockTest, AMissingVelmoFolderIsAnIoError) {
  fs::remove_all(root_ / ".velmo");
  Context context(root_);
  bool ran = false;
  EXPECT_THROW(withWorkspaceLock(context, [&] { ran = true; }), util::IoError);
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace velmo::config
