// A CHelper connection's bytes give a page, a refusal line or nothing, for any bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "velmo/server/chelper_request.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  (void)velmo::server::readCHelperRequest(
      std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
