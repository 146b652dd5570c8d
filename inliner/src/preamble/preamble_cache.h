// The workspace's cache of precompiled system headers: entries kept between
// runs of the builder so that a run whose program includes the same system
// headers reads them from one file instead of parsing them again. An entry
// is only ever a speed-up: one that is missing, unreadable, truncated,
// corrupt, written for another key or built from headers that changed since
// is not used, and the run parses as if there were no cache.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "llvm/Support/MemoryBuffer.h"

#include "preamble/file_probes.h"
#include "preamble/preamble_entry.h"

namespace velmo::internal {

/// An entry read back and checked. The views point into `file`.
struct LoadedPreamble {
  std::unique_ptr<llvm::MemoryBuffer> file;
  /// The precompiled headers' bytes.
  llvm::StringRef pch;
  std::unordered_set<std::string_view> spelledNames;
  std::unordered_set<std::string_view> headerMacros;
};

class PreambleCache {
public:
  /// Entries live in folder (made when the first entry is stored); they are
  /// put in place and removed only while holding an exclusive flock on
  /// lockFile, the workspace lock. At most capacity entries stay; the least
  /// recently used go first. A symbolic link in the folder's place leaves
  /// the cache unused: nothing is read, written or removed through it.
  PreambleCache(std::string folder, std::string lockFile,
                std::size_t capacity = 4);

  /// The entry for key, when one is there, whole, written for exactly this
  /// key and its probes still hold; a use counts as the entry's latest.
  /// Never throws; an entry that is bad is removed when the lock is free.
  std::optional<LoadedPreamble> find(const std::string &key) const;

  /// Stores the entry for key through a temporary file and a rename, then
  /// removes the least recently used entries beyond capacity. Never throws
  /// and never waits: when the lock is held elsewhere or the folder cannot
  /// be written, nothing is stored.
  void store(const std::string &key, const PreambleFacts &facts,
             llvm::StringRef pch) const;

private:
  std::string folder;
  std::string lockFile;
  std::size_t capacity;
};

} // namespace velmo::internal
