// An input/output failure: escapes the command's error channel and ends the
// process as an unexpected failure.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace velmo::util {

class IoError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Throws IoError "<subject>: <operation>: <the system's text for errorNumber>",
/// for example "/ws/velmo.ini: open: No such file or directory".
[[noreturn]] void throwIoError(std::string_view subject, std::string_view operation,
                               int errorNumber);

}  // namespace velmo::util
