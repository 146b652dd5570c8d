// An input/output failure: escapes the command's error channel and ends the
// process as an unexpected failure.
#pragma once

#include <stdexcept>
#include <string>

namespace velmo::util {

class IoError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace velmo::util
