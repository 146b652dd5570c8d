// The reason phrase of any header line is a part of the line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "velmo/util/http_status_line.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  if (const auto phrase = velmo::util::reasonPhrase(line)) {
    if (phrase->data() < line.data() || phrase->data() + phrase->size() > line.data() + line.size())
      std::abort();
  }
  return 0;
}
