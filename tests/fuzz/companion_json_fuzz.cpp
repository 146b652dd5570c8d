// A Competitive Companion request body gives problems or a located error for
// any bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "velmo/server/companion_json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  auto read = velmo::server::readCompanionBody(body);
  if (!read) (void)velmo::server::renderJsonReadError(read.error());
  return 0;
}
