#include "velmo/commands/system_compiler_probe.h"

#include <cstdlib>

#include "velmo/types/unicode.h"
#include "velmo/util/io_error.h"

namespace velmo::commands {
namespace {

// The compiler's output is read as UTF-8 text; output that does not decode
// counts as unreadable, like a compiler that cannot be run.
bool isValidUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    auto byte = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    char32_t code = 0;
    char32_t minimum = 0;
    if (byte < 0x80) {
      ++i;
      continue;
    } else if ((byte & 0xE0) == 0xC0) {
      length = 2, code = byte & 0x1F, minimum = 0x80;
    } else if ((byte & 0xF0) == 0xE0) {
      length = 3, code = byte & 0x0F, minimum = 0x800;
    } else if ((byte & 0xF8) == 0xF0) {
      length = 4, code = byte & 0x07, minimum = 0x10000;
    } else {
      return false;
    }
    if (i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

}  // namespace

std::optional<std::string> systemEnvironment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::int64_t msvcVersionFromEnvironment(const EnvironmentLookup& environment) {
  // Visual Studio 2017 is emulated as 2015, not as a newer version.
  if (environment("VS150COMNTOOLS")) return 1900;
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
    if (isValidUtf8(result.standardOutput) && isValidUtf8(result.standardError))
      info.systemIncludeDirs = parseIncludeSearchList(result.standardError);
  } catch (const util::IoError&) {
    // A compiler that cannot be run leaves the list empty; init goes on.
  }
  return info;
}

}  // namespace velmo::commands
