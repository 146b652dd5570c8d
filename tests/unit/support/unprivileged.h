// Runs the part of a test that needs a permission to be refused as a user
// without privileges. Root passes every permission check, so as root (CI runs
// the tests as root) the part runs in a child process that has become the
// user "nobody" first, and its outcome is the test's.
#pragma once

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <iostream>
#include <system_error>

namespace velmo::test_support {

namespace unprivileged_detail {

constexpr uid_t kNobody = 65534;

inline void handOver(const std::filesystem::path& directory) {
  std::error_code error;
  if (::lchown(directory.c_str(), kNobody, kNobody) != 0) return;
  for (auto it = std::filesystem::recursive_directory_iterator(directory, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    (void)::lchown(it->path().c_str(), kNobody, kNobody);
  }
}

/// The child's side: never returns.
[[noreturn]] inline void runAsNobody(const std::function<void()>& body) {
  int status = 0;
  if (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 ||
      ::setresuid(kNobody, kNobody, kNobody) != 0 || ::geteuid() == 0) {
    std::cerr << "could not become the user nobody (" << kNobody << ")\n";
    status = 2;
  } else {
    try {
      body();
      if (::testing::Test::HasFailure()) status = 1;
    } catch (const std::exception& failure) {
      std::cerr << "unexpected exception: " << failure.what() << "\n";
      status = 3;
    }
  }
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  ::_exit(status);
}

}  // namespace unprivileged_detail

/// Runs the body here when the process is not root. As root: hands the test's
/// own directory (and all below it) to nobody, runs the body in a child
/// process as nobody and fails the test when the child failed; the child's
/// failures are printed where they happen.
inline void asUnprivilegedUser(const std::filesystem::path& testDirectory,
                               const std::function<void()>& body) {
  if (::geteuid() != 0) {
    body();
    return;
  }
  unprivileged_detail::handOver(testDirectory);
  std::cout.flush();
  std::fflush(nullptr);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0) << "fork failed";
  if (child == 0) unprivileged_detail::runAsNobody(body);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "the part run as the user nobody failed (status " << status << "), see above";
}

}  // namespace velmo::test_support
