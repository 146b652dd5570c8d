// What init's probe of the system compiler found.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velmo::config {

struct SystemCompilerInfo {
  /// The Microsoft compiler version to emulate for the MSVC target.
  std::int64_t msvcVersion = 0;
  /// The directories the system compiler searches for included files.
  std::vector<std::string> systemIncludeDirs;
};

}  // namespace velmo::config
