// Helpers of the optimizer's tests: the clang options of a workspace that
// uses the system compiler's headers, files, and g++ runs.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "workspace_options.h"

namespace velmo::internal::testing {

/// The options of a workspace made by `init --cpp-use-system-headers`.
inline const std::vector<std::string> &systemHeaderOptions();

inline std::string readFile(const std::filesystem::path &path);
inline void writeFile(const std::filesystem::path &path, const std::string &text);

/// Non-empty lines of a file, or an empty list when it does not exist.
inline std::vector<std::string> readLines(const std::filesystem::path &path);

/// A fresh directory for one test; kept (and printed) when the test fails.
class TemporaryDirectory {
public:
  TemporaryDirectory();
  ~TemporaryDirectory();
  const std::filesystem::path &path() const { return directory; }

private:
  std::filesystem::path directory;
};

/// What a program printed and returned.
struct RunResult {
  bool compiled = false;
  std::string compilerOutput;
  std::string output;
  int status = -1;
};

/// Compiles `source` with g++ and the given flags in `workDirectory` and runs
/// it with `input` on standard input.
inline RunResult compileAndRun(const std::filesystem::path &source, const std::string &name,
                               const std::vector<std::string> &flags,
                               const std::filesystem::path &workDirectory,
                               const std::string &input);

namespace detail {

inline std::string quote(const std::string &text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'')
      quoted += "'\\''";
    else
      quoted += c;
  }
  return quoted + "'";
}

inline std::string runShell(const std::string &command, int &status) {
  std::string output;
  FILE *pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    status = -1;
    return output;
  }
  char buffer[4096];
  std::size_t count;
  while ((count = fread(buffer, 1, sizeof buffer, pipe)) > 0)
    output.append(buffer, count);
  const int raw = pclose(pipe);
  status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return output;
}

} // namespace detail

inline const std::vector<std::string> &systemHeaderOptions() {
  return workspaceClangOptions(HeaderSetup::System);
}

inline std::string readFile(const std::filesystem::path &path) {
  std::ifstream stream(path, std::ios::binary);
  std::ostringstream text;
  text << stream.rdbuf();
  return text.str();
}

inline void writeFile(const std::filesystem::path &path, const std::string &text) {
  std::ofstream stream(path, std::ios::binary);
  stream << text;
}

inline std::vector<std::string> readLines(const std::filesystem::path &path) {
  std::vector<std::string> lines;
  std::ifstream stream(path);
  std::string line;
  while (std::getline(stream, line)) {
    if (!line.empty())
      lines.push_back(line);
  }
  return lines;
}

inline TemporaryDirectory::TemporaryDirectory() {
  std::string pattern =
      (std::filesystem::temp_directory_path() / "velmo-optimizer-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr)
    throw std::runtime_error("cannot create a temporary directory");
  directory = pattern;
}

inline TemporaryDirectory::~TemporaryDirectory() {
  if (::testing::Test::HasFailure()) {
    std::cerr << "test files kept in " << directory << "\n";
    return;
  }
  std::error_code ignored;
  std::filesystem::remove_all(directory, ignored);
}

inline RunResult compileAndRun(const std::filesystem::path &source, const std::string &name,
                               const std::vector<std::string> &flags,
                               const std::filesystem::path &workDirectory,
                               const std::string &input) {
  RunResult result;
  const std::filesystem::path binary = workDirectory / name;
  std::string command = "g++ -w -O0";
  for (const std::string &flag : flags)
    command.append(" ").append(detail::quote(flag));
  command.append(" -o ").append(detail::quote(binary.string()));
  command.append(" ").append(detail::quote(source.string())).append(" 2>&1");
  int status = 0;
  result.compilerOutput = detail::runShell(command, status);
  result.compiled = status == 0;
  if (!result.compiled)
    return result;
  const std::filesystem::path inputFile = workDirectory / (name + ".in");
  writeFile(inputFile, input);
  result.output = detail::runShell(
      detail::quote(binary.string()) + " < " + detail::quote(inputFile.string()), status);
  result.status = status;
  return result;
}

} // namespace velmo::internal::testing
