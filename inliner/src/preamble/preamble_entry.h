// The bytes of one entry of the precompiled-header cache: what it was built
// for (the whole key), the facts that say when it holds, and the precompiled
// headers, sealed by a checksum. Only bytes: reading and writing the files
// is the cache's. The reader takes bytes anything could have written and
// either gives back views of a whole entry or nothing.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "llvm/ADT/StringRef.h"

#include "preamble/file_probes.h"

namespace velmo::internal {

/// What an entry holds besides the precompiled headers themselves.
struct PreambleFacts {
  /// The file-system lookups the build made; the entry holds while each
  /// gives the same answer.
  std::vector<FileProbe> probes;
  /// Every identifier the headers spell (their identifier table).
  std::vector<std::string> spelledNames;
  /// The macros that the headers define or undefine.
  std::vector<std::string> headerMacros;
};

/// An entry read from bytes. The views point into those bytes; pch is
/// followed there by at least one zero byte.
struct PreambleEntryView {
  llvm::StringRef key;
  std::vector<FileProbe> probes;
  std::vector<llvm::StringRef> spelledNames;
  std::vector<llvm::StringRef> headerMacros;
  llvm::StringRef pch;
};

/// The bytes of the entry. The same view read back gives the same bytes.
std::string encodePreambleEntry(llvm::StringRef key, const PreambleFacts &facts,
                                llvm::StringRef pch);

/// The entry the bytes hold; nullopt unless they are exactly one whole entry
/// of this format version whose checksum matches.
std::optional<PreambleEntryView> decodePreambleEntry(llvm::StringRef bytes);

} // namespace velmo::internal
