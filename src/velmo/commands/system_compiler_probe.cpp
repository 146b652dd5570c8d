/*
 * Collects compiler facts from two sources: environment variables give the Microsoft version, and
 * the verbose output of a real compiler run gives the include directories. Both the environment
 * and the process runner are passed in, so the probe itself touches neither directly. The version
 * is set before the compiler runs and so survives a failed run.
 */
#include "velmo/commands/system_compiler_probe.h"

#include <cstdlib>

#include "velmo/types/unicode.h"
#include "velmo/util/io_error.h"
#include "velmo/util/utf8_decoder.h"

namespace velmo::commands {

std::optional<std::string> systemEnvironment(const char* name) {
  const char* value = std::getenv(name);
  // A null pointer has to be caught first, since std::string cannot be built from one; a variable
  // set to nothing still gives an empty string.
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::int64_t msvcVersionFromEnvironment(const EnvironmentLookup& environment) {
  // Visual Studio 2017 is emulated as 2015, not as a newer version.
  if (environment("VS150COMNTOOLS")) return 1900;
  // Newest first, because several of these can be set at once: with VS140COMNTOOLS and
  // VS120COMNTOOLS both present the answer is 1900.
  if (environment("VS140COMNTOOLS")) return 1900;
  if (environment("VS120COMNTOOLS")) return 1800;
  return 1700;
}

std::vector<std::string> parseIncludeSearchList(std::string_view compilerErrors) {
  std::vector<std::string> directories;
  bool inList = false;
  std::size_t pos = 0;
  while (pos <= compilerErrors.size()) {
    std::size_t end = compilerErrors.find('\n', pos);
    if (end == std::string_view::npos) end = compilerErrors.size();
    std::string_view line = compilerErrors.substr(pos, end - pos);
    pos = end + 1;
    if (!inList) {
      inList = line.find("search starts here:") != std::string_view::npos;
      if (!inList) continue;
    }
    if (line.find("End of search list.") != std::string_view::npos) break;
    // The header line that switched inList on reaches this check too and drops out unless it
    // starts with a blank. " /usr/include" passes and is stored as "/usr/include".
    if (line.empty() || line.front() != ' ') continue;
    directories.push_back(types::trimWhiteSpace(line));
  }
  return directories;
}

config::SystemCompilerInfo probeSystemCompiler(const util::ProcessRunner& runner,
                                               const EnvironmentLookup& environment) {
  config::SystemCompilerInfo info;
  info.msvcVersion = msvcVersionFromEnvironment(environment);
  std::string compiler = environment("CXX").value_or("g++");
  try {
    util::ProcessResult result = runner.run({compiler, {"-x", "c++", "-E", "-v", "-"}, ""});
    // Output that does not decode counts as unreadable, like a compiler that
    // cannot be run.
    if (util::decodeUtf8Safe(result.standardOutput) && util::decodeUtf8Safe(result.standardError))
      info.systemIncludeDirs = parseIncludeSearchList(result.standardError);
  } catch (const util::IoError&) {
    // A compiler that cannot be run leaves the list empty; init goes on.
  }
  return info;
}

}  // namespace velmo::commands
