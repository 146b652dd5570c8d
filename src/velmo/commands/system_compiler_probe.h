// What init learns about the machine's C++ compiler: its include search
// directories and the Microsoft compiler version to emulate.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "velmo/config/system_compiler_info.h"
#include "velmo/util/process.h"

namespace velmo::commands {

/// Reads an environment variable: empty when it is not set, the (possibly
/// empty) value when it is.
using EnvironmentLookup = std::function<std::optional<std::string>(const char* name)>;

/// The process environment.
std::optional<std::string> systemEnvironment(const char* name);

/// Runs $CXX (g++ when unset) with "-x c++ -E -v -" on an empty input and
/// reads its include search list from standard error; a compiler that cannot
/// be run or read gives an empty list. Never fails through the command's
/// error channel.
config::SystemCompilerInfo probeSystemCompiler(const util::ProcessRunner& runner,
                                               const EnvironmentLookup& environment);

/// 1900 when VS150COMNTOOLS or VS140COMNTOOLS is set, else 1800 when
/// VS120COMNTOOLS is set, else 1700.
std::int64_t msvcVersionFromEnvironment(const EnvironmentLookup& environment);

/// The directories listed between the line holding "search starts here:" and
/// the one holding "End of search list.": lines that start with a blank,
/// trimmed, in order.
std::vector<std::string> parseIncludeSearchList(std::string_view compilerErrors);

}  // namespace velmo::commands
