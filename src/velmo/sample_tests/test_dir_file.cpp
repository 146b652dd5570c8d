/*
 * Probes and reads single files, with failure reported in two ways: the probe answers false, the
 * read throws.
 */
#include "velmo/sample_tests/test_dir_file.h"

#include <system_error>

#include "velmo/util/io_error.h"
#include "velmo/util/text_file.h"

namespace velmo::sample_tests::detail {

bool isExistingFile(const std::filesystem::path& path) {
  std::error_code error;
  std::filesystem::file_status status = std::filesystem::status(path, error);
  if (error) return false;
  return std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

std::string readWholeText(const std::filesystem::path& path) {
  Result<std::string> text = util::readTextFile(path);
  if (!text) throw util::IoError(util::pathToText(path) + ": " + text.error());
  // Calling value() on an rvalue lets the text be moved out, so a large file is not copied.
  return std::move(text).value();
}

}  // namespace velmo::sample_tests::detail
