/*
 * Turns the error value of a failed decode into a thrown command error, so callers handle only
 * plain text.
 */
#include "velmo/config/text_file_access.h"

#include "velmo/config/config_error.h"
#include "velmo/util/text_file.h"

namespace velmo::config {

std::string readTextFileOrThrow(const std::filesystem::path& path) {
  Result<std::string> text = util::readTextFile(path);
  if (!text) throwMessage(text.error());
  return std::move(text).value();
}

}  // namespace velmo::config
