// Helpers of the optimizer's tests: the clang options of a workspace that
// uses the system compiler's headers, and builds with a judge's compilers.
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
#include "workspace_options.h"

namespace velmo::test_support {

/// The options of a workspace made by `init --cpp-use-system-headers`.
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

/// The compiler of a Linux judge, and the 32-bit MinGW g++ of a Windows judge
/// (the one whose headers the default workspace parses).
inline constexpr const char *linuxCompiler = "g++";
inline constexpr const char *mingwCompiler = "i686-w64-mingw32-g++";

/// Whether `compiler` is on the PATH.
inline bool compilerInstalled(const std::string &compiler);

/// Compiles `source` with `compiler` and the given flags into `binary`; fills
/// `compiled` and `compilerOutput`.
inline RunResult compile(const std::string &compiler, const std::filesystem::path &source,
                         const std::vector<std::string> &flags,
                         const std::filesystem::path &binary);

/// Compiles `source` with g++ and the given flags in `workDirectory` and runs
/// it with `input` on standard input.
inline RunResult compileAndRun(const std::filesystem::path &source, const std::string &name,
                               const std::vector<std::string> &flags,
                               const std::filesystem::path &workDirectory,
                               const std::string &input);

inline const std::vector<std::string> &systemHeaderOptions() {
  return workspaceClangOptions(HeaderSetup::System);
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

inline bool compilerInstalled(const std::string &compiler) {
  int status = 0;
  commandOutput("command -v " + shellQuote(compiler), &status);
  return status == 0;
}

inline RunResult compile(const std::string &compiler, const std::filesystem::path &source,
                         const std::vector<std::string> &flags,
                         const std::filesystem::path &binary) {
  RunResult result;
  std::string command = shellQuote(compiler) + " -w -O0";
  for (const std::string &flag : flags)
    command.append(" ").append(shellQuote(flag));
  command.append(" -o ").append(shellQuote(binary.string()));
  command.append(" ").append(shellQuote(source.string())).append(" 2>&1");
  int status = 0;
  result.compilerOutput = commandOutput(command, &status);
  result.compiled = status == 0;
  return result;
}

inline RunResult compileAndRun(const std::filesystem::path &source, const std::string &name,
                               const std::vector<std::string> &flags,
                               const std::filesystem::path &workDirectory,
                               const std::string &input) {
  const std::filesystem::path binary = workDirectory / name;
  RunResult result = compile(linuxCompiler, source, flags, binary);
  if (!result.compiled)
    return result;
  int status = 0;
  const std::filesystem::path inputFile = workDirectory / (name + ".in");
  writeFile(inputFile, input);
  result.output =
      commandOutput(shellQuote(binary.string()) + " < " + shellQuote(inputFile.string()), &status);
  result.status = status;
  return result;
}

} // namespace velmo::test_support
