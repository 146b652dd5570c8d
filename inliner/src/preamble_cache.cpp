// Placeholder until the cache lands.
#include "preamble_cache.h"

namespace velmo::internal {

// Only keeps its arguments: no folder is created and no lock file opened here.
PreambleCache::PreambleCache(std::string folder, std::string lockFile,
                             std::size_t capacity)
    : folder(std::move(folder)), lockFile(std::move(lockFile)),
      capacity(capacity) {}

// Each lookup is a miss, whatever the key or earlier stores.
std::optional<LoadedPreamble> PreambleCache::find(const std::string &) const {
  return std::nullopt;
}

// Drops its arguments and writes nothing.
void PreambleCache::store(const std::string &, const PreambleFacts &,
                          llvm::StringRef) const {}

} // namespace velmo::internal
