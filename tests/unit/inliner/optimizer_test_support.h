// Helpers of the optimizer's tests: the clang options of a workspace that
// uses the system compiler's headers, and g++ runs.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/files.h"
#include "support/shell.h"
#include "support/temp_dir.h"

namespace velmo::test_support {

/// x86-64 Linux over g++'s own C++ headers and clang 16's builtin headers,
/// as `init --cpp-use-system-headers` sets them up, with all comments parsed.
inline const std::vector<std::string> &systemHeaderOptions();

/// Non-empty lines of a file, or an empty list when it does not exist.
inline std::vector<std::string> readLines(const std::filesystem::path &path);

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

inline std::vector<std::string> findSystemHeaderOptions() {
  std::vector<std::string> options{"-target", "x86_64-linux-gnu", "-nostdinc"};
  int status = 0;
  const std::string listing = commandOutput("g++ -E -x c++ - -v </dev/null 2>&1", &status);
  std::istringstream lines(listing);
  std::string line;
  bool inList = false;
  while (std::getline(lines, line)) {
    if (line.rfind("#include <...>", 0) == 0) {
      inList = true;
      continue;
    }
    if (line.rfind("End of search list", 0) == 0)
      break;
    if (!inList || line.size() < 2)
      continue;
    const std::string directory = line.substr(1);
    // g++'s own builtin headers are written for g++; clang brings its own.
    if (directory.rfind("/usr/lib/gcc/", 0) == 0)
      continue;
    options.push_back("-isystem");
    options.push_back(directory);
  }
  options.insert(options.end(),
                 {"-isystem", "/usr/lib/llvm-16/lib/clang/16/include", "-resource-dir",
                  "/usr/lib/llvm-16/lib/clang/16", "-std=c++17", "-fparse-all-comments"});
  return options;
}

} // namespace detail

inline const std::vector<std::string> &systemHeaderOptions() {
  static const std::vector<std::string> options = detail::findSystemHeaderOptions();
  return options;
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

inline RunResult compileAndRun(const std::filesystem::path &source, const std::string &name,
                               const std::vector<std::string> &flags,
                               const std::filesystem::path &workDirectory,
                               const std::string &input) {
  RunResult result;
  const std::filesystem::path binary = workDirectory / name;
  std::string command = "g++ -w -O0";
  for (const std::string &flag : flags)
    command.append(" ").append(shellQuote(flag));
  command.append(" -o ").append(shellQuote(binary.string()));
  command.append(" ").append(shellQuote(source.string())).append(" 2>&1");
  int status = 0;
  result.compilerOutput = commandOutput(command, &status);
  result.compiled = status == 0;
  if (!result.compiled)
    return result;
  const std::filesystem::path inputFile = workDirectory / (name + ".in");
  writeFile(inputFile, input);
  result.output =
      commandOutput(shellQuote(binary.string()) + " < " + shellQuote(inputFile.string()), &status);
  result.status = status;
  return result;
}

} // namespace velmo::test_support
