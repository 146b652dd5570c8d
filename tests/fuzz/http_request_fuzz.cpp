// The HTTP request reader over any bytes, fed in pieces whose size the first
// byte chooses, and over the requests that follow one another on a connection,
// sharing one body budget that each must give back whole; the origin screen
// over the header fields of each, as soon as they are read.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "velmo/server/http_request_reader.h"
#include "velmo/server/request_origin.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t piece = data[0] % 16 + 1;
  std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
  // Small limits reach the refusals quickly, a budget below the largest body
  // among them; it is shared by the requests one after another, so each must
  // give its room back.
  velmo::server::BodyBudget budget(3000);
  const velmo::server::HttpLimits limits{512, 4096, &budget};
  using Status = velmo::server::HttpRequestReader::Status;
  while (!input.empty()) {
    velmo::server::HttpRequestReader reader(limits);
    bool screened = false;
    while (!input.empty() && reader.status() == Status::NeedMore) {
      std::string_view part = input.substr(0, piece);
      const std::size_t before = part.size();
      reader.feed(part);
      input.remove_prefix(before - part.size());
      if (!screened && reader.headersComplete()) {
        screened = true;
        (void)velmo::server::refusalOfHeaderFields(reader.request().headers);
      }
    }
    if (reader.status() != Status::Complete) break;
    (void)reader.keepAlive();
  }
  if (budget.left() != budget.total()) __builtin_trap();
  return 0;
}
