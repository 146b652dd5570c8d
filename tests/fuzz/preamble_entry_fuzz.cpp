// The reader of the builder's precompiled-header cache entries, over bytes
// that anything could have left in the cache folder: it never crashes nor
// allocates beyond the input, its views stay inside the bytes, and what it
// accepts is written back byte for byte. Input: one byte, then the entry.
// With that byte odd, the entry's last eight bytes are first replaced by the
// checksum of the rest, so that the fuzzer reaches past the checksum into
// the layout and the facts.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "llvm/ADT/StringRef.h"
#include "llvm/Support/Endian.h"
#include "llvm/Support/xxhash.h"
#include "preamble/preamble_cache.h"
#include "preamble/preamble_entry.h"

namespace {

using velmo::internal::PreambleEntryView;

bool inside(llvm::StringRef view, llvm::StringRef bytes) {
  return view.empty() || (view.begin() >= bytes.begin() && view.end() <= bytes.end());
}

std::vector<std::string> copies(const std::vector<llvm::StringRef>& views) {
  return {views.begin(), views.end()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  if ((data[0] & 1) != 0 && bytes.size() >= 8) {
    const std::uint64_t checksum = llvm::xxHash64(llvm::StringRef(bytes).drop_back(8));
    llvm::support::endian::write<std::uint64_t, llvm::support::little, llvm::support::unaligned>(
        bytes.data() + bytes.size() - 8, checksum);
  }
  const std::optional<PreambleEntryView> entry = velmo::internal::decodePreambleEntry(bytes);
  if (!entry) return 0;

  if (!inside(entry->key, bytes) || !inside(entry->pch, bytes)) std::abort();
  if (entry->pch.end() >= bytes.data() + bytes.size() || *entry->pch.end() != '\0') std::abort();
  for (const std::vector<llvm::StringRef>* names : {&entry->spelledNames, &entry->headerMacros})
    for (llvm::StringRef name : *names)
      if (!inside(name, bytes)) std::abort();
  const velmo::internal::PreambleFacts facts{entry->probes, copies(entry->spelledNames),
                                             copies(entry->headerMacros)};
  if (velmo::internal::encodePreambleEntry(entry->key, facts, entry->pch) != bytes) std::abort();
  return 0;
}
