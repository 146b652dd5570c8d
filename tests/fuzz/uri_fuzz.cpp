// The URI reader takes any text; what it accepts keeps its parts inside it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "velmo/util/uri.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::optional<velmo::util::Uri> uri = velmo::util::parseAbsoluteUri(text);
  if (!uri) return 0;
  if (text.find(uri->scheme) != 0) std::abort();
  if (uri->host && text.find(*uri->host) == std::string_view::npos) std::abort();
  if (text.find(uri->path) == std::string_view::npos) std::abort();
  return 0;
}
