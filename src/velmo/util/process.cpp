#include "velmo/util/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "velmo/util/file_descriptor.h"
#include "velmo/util/io_error.h"

extern char** environ;

namespace velmo::util {
namespace {

[[noreturn]] void fail(std::string_view what, int error) {
  std::string text(what);
  text += ": ";
  text += std::strerror(error);
  throw IoError(text);
}

struct Pipe {
  FileDescriptor read;
  FileDescriptor write;
};

// Pipe ends stay above the standard descriptors, so that wiring one of them
// to the child's 0, 1 or 2 never overwrites another; this matters when the
// tool itself was started with a standard descriptor closed.
void moveAboveStandardDescriptors(FileDescriptor& fd) {
  if (fd.get() > STDERR_FILENO) return;
  int moved = ::fcntl(fd.get(), F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  if (moved < 0) fail("fcntl", errno);
  fd = FileDescriptor(moved);
}

void openPipe(Pipe& pipe) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) fail("pipe", errno);
  pipe.read = FileDescriptor(fds[0]);
  pipe.write = FileDescriptor(fds[1]);
  moveAboveStandardDescriptors(pipe.read);
  moveAboveStandardDescriptors(pipe.write);
}

class SpawnActions {
 public:
  SpawnActions() { ::posix_spawn_file_actions_init(&actions_); }
  ~SpawnActions() { ::posix_spawn_file_actions_destroy(&actions_); }
  void dup(int from, int to) { ::posix_spawn_file_actions_adddup2(&actions_, from, to); }
  const posix_spawn_file_actions_t* get() const { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

// Feeds the input and drains both outputs together, so that a program that
// fills one pipe while we wait on another cannot dead-lock.
void exchange(Pipe& in, Pipe& out, Pipe& err, std::string_view input, ProcessResult& result) {
  std::size_t written = 0;
  if (input.empty()) in.write.reset();
  std::array<char, 65536> buffer;
  while (in.write.get() >= 0 || out.read.get() >= 0 || err.read.get() >= 0) {
    std::array<pollfd, 3> fds = {
        {{in.write.get(), POLLOUT, 0}, {out.read.get(), POLLIN, 0}, {err.read.get(), POLLIN, 0}}};
    if (::poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      fail("poll", errno);
    }
    if (fds[0].revents != 0) {
      ssize_t n = ::write(in.write.get(), input.data() + written, input.size() - written);
      if (n < 0 && errno != EINTR && errno != EAGAIN) {
        // A program that stops reading its input early is not an error.
        in.write.reset();
      } else if (n > 0) {
        written += static_cast<std::size_t>(n);
        if (written == input.size()) in.write.reset();
      }
    }
    for (auto [pollIndex, pipe, text] : {std::tuple{1, &out, &result.standardOutput},
                                         std::tuple{2, &err, &result.standardError}}) {
      if (fds[pollIndex].revents == 0) continue;
      ssize_t n = ::read(pipe->read.get(), buffer.data(), buffer.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) fail("read", errno);
      if (n == 0) {
        pipe->read.reset();
      } else {
        text->append(buffer.data(), static_cast<std::size_t>(n));
      }
    }
  }
}

class SystemProcessRunner : public ProcessRunner {
 public:
  ProcessResult run(const ProcessRequest& request) const override {
    Pipe in, out, err;
    openPipe(in);
    openPipe(out);
    openPipe(err);
    SpawnActions actions;
    actions.dup(in.read.get(), STDIN_FILENO);
    actions.dup(out.write.get(), STDOUT_FILENO);
    actions.dup(err.write.get(), STDERR_FILENO);

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(request.program.c_str()));
    for (const std::string& argument : request.arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    // Writing to a program that has already ended must fail with EPIPE, not
    // end the tool.
    struct sigaction ignore = {}, previous = {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &previous);

    pid_t pid = 0;
    int spawnError = request.program.empty()
                         ? ENOENT
                         : ::posix_spawnp(&pid, request.program.c_str(), actions.get(), nullptr,
                                          argv.data(), environ);
    if (spawnError != 0) {
      ::sigaction(SIGPIPE, &previous, nullptr);
      fail(request.program, spawnError);
    }
    in.read.reset();
    out.write.reset();
    err.write.reset();
    // A blocking write of a large input would wait for the program to read
    // it while the program waits for us to read its output.
    ::fcntl(in.write.get(), F_SETFL, ::fcntl(in.write.get(), F_GETFL) | O_NONBLOCK);

    ProcessResult result;
    try {
      exchange(in, out, err, request.input, result);
    } catch (...) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
      ::sigaction(SIGPIPE, &previous, nullptr);
      throw;
    }
    ::sigaction(SIGPIPE, &previous, nullptr);

    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
      if (errno != EINTR) fail("waitpid", errno);
    }
    if (WIFSIGNALED(status)) {
      result.killedBySignal = true;
      result.exitStatus = 128 + WTERMSIG(status);
    } else {
      result.exitStatus = WEXITSTATUS(status);
    }
    return result;
  }
};

}  // namespace

const ProcessRunner& systemProcessRunner() {
  static const SystemProcessRunner runner;
  return runner;
}

}  // namespace velmo::util
