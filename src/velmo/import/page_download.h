// Fetching a judge's page by URL.
#pragma once

#include <string>
#include <string_view>

#include "velmo/types/result.h"

namespace velmo::import {

/// The page at the URL as UTF-8 text, or an error text. Downloading is not
/// built yet: every URL gives "Page download is not available yet".
Result<std::string> downloadPage(std::string_view url);

}  // namespace velmo::import
