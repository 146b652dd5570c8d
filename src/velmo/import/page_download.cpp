#include "velmo/import/page_download.h"

namespace velmo::import {

Result<std::string> downloadPage(std::string_view) {
  return unexpected(std::string("Page download is not available yet"));
}

}  // namespace velmo::import
