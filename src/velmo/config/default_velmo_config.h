// The content of the velmo.ini that init creates, with the compiler options
// the C++ submission builder is handed.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "velmo/config/ini_config.h"
#include "velmo/config/system_compiler_info.h"

namespace velmo::config {

/// The platform the tool was built for: the clang target of the system-headers
/// options, and whether it is a Windows build (the system name begins with "mingw").
struct BuildPlatform {
  std::string architecture;
  std::string system;
};

/// Fixed when the tool is compiled: "x86_64" and "linux" on the Linux x86-64 build.
BuildPlatform currentBuildPlatform();

/// The clang options for a workspace at the root: the built-in MinGW headers
/// without the switch; with it, the MSVC target on a Windows build and the
/// system's own headers elsewhere (the probe's directories in its order).
std::vector<std::string> defaultClangOptions(const std::filesystem::path& root,
                                             bool useSystemHeaders,
                                             const SystemCompilerInfo& compiler,
                                             const BuildPlatform& platform);

/// A compiler's own header folder in a probed search list, such as
/// "/usr/lib/gcc/x86_64-linux-gnu/12/include" or ".../include-fixed":
/// "gcc", then two components, then "include" or "include-fixed".
bool isCompilerSpecificDirectory(std::string_view directory);

/// [core] language, features; [cpp] clang_options (the options joined by
/// ",\n  ", every "%" written "%%"), keep_macros, max_consequent_empty_lines.
IniConfig makeDefaultVelmoConfig(const std::filesystem::path& root, bool useSystemHeaders,
                                 const SystemCompilerInfo& compiler,
                                 const BuildPlatform& platform = currentBuildPlatform());

}  // namespace velmo::config
