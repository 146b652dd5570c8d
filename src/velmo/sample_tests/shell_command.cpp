/*
 * Starts a shell as a child process with its own working directory, blocks until it ends and folds
 * its wait status into one int, leaving the caller's own directory unchanged.
 */
#include "velmo/sample_tests/shell_command.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <system_error>

#include "velmo/util/text_file.h"

extern char** environ;

namespace velmo::sample_tests {

namespace {

// Owns the spawn file actions for the duration of one start.
class SpawnActions {
 public:
  SpawnActions() { posix_spawn_file_actions_init(&actions_); }
  ~SpawnActions() { posix_spawn_file_actions_destroy(&actions_); }
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

}  // namespace

int runShellCommand(const std::string& command, const std::filesystem::path& directory) {
  std::cout.flush();
  std::fflush(stdout);

  SpawnActions actions;
  int error = posix_spawn_file_actions_addchdir_np(actions.get(), directory.c_str());
  if (error != 0) throw std::system_error(error, std::generic_category(), "posix_spawn");
  // posix_spawn takes argv as non-const char*, so the texts sit in local strings that outlast the
  // call.
  std::string shell = "/bin/sh";
  std::string option = "-c";
  std::string line = command;
  char* argv[] = {shell.data(), option.data(), line.data(), nullptr};
  pid_t pid = 0;
  error = posix_spawn(&pid, shell.c_str(), actions.get(), nullptr, argv, environ);
  // posix_spawn returns its error number instead of setting errno.
  if (error != 0) {
    throw std::system_error(error, std::generic_category(),
                            "Couldn't run " + shell + " in " + util::pathToText(directory));
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    // A signal handled during the wait interrupts waitpid; retrying makes sure the child is still
    // reaped.
    if (errno != EINTR) throw std::system_error(errno, std::generic_category(), "waitpid");
  }
  // Exit status 3 gives 3, while a shell ended by SIGKILL gives -9, so the sign tells the two
  // apart.
  if (WIFSIGNALED(status)) return -WTERMSIG(status);
  return WEXITSTATUS(status);
}

}  // namespace velmo::sample_tests
