/*
 * Formats a failed call as an IoError; the error number arrives by value, so building the text
 * cannot change it.
 */
#include "velmo/util/io_error.h"

#include <cstring>

namespace velmo::util {

void throwIoError(std::string_view subject, std::string_view operation, int errorNumber) {
  std::string message(subject);
  message += ": ";
  message += operation;
  message += ": ";
  message += std::strerror(errorNumber);
  throw IoError(message);
}

}  // namespace velmo::util
