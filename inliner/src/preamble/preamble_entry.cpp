#include "preamble/preamble_entry.h"

#include <cstdint>
#include <cstring>

#include "llvm/Support/Endian.h"
#include "llvm/Support/xxhash.h"

namespace velmo::internal {

namespace {

// Layout, all numbers little-endian:
//   magic (8) | version (4) | zero (4)
//   key length (8) | facts length (8) | precompiled headers' length (8)
//   key | facts | zeros to a multiple of 8
//   precompiled headers | 1 to 8 zeros to a multiple of 8
//   xxHash64 of every byte before it (8)
// The headers start 8-aligned in the file (so in a mapping of it) and are
// followed by a zero byte, so that they can be handed to clang in place.
// Facts:
//   probe count (4), each: kind (1) | size (8) | time (8) | path length (4) |
//   path; then name count (4), each: length (4) | name; then the macros, the
//   same way.
constexpr llvm::StringLiteral magic("velmoPCH");
constexpr std::uint32_t formatVersion = 1;
constexpr std::size_t checksumSize = sizeof(std::uint64_t);
constexpr std::size_t probeRecordMinimum = 1 + 8 + 8 + 4;
constexpr std::size_t nameRecordMinimum = 4;

std::size_t zerosToAlign(std::size_t offset) { return (8 - offset % 8) % 8; }

// At least one zero, so that the precompiled headers end in a terminator.
std::size_t zerosAfterHeaders(std::size_t offset) { return 8 - offset % 8; }

template <typename T> void append(std::string &out, T value) {
  char bytes[sizeof(T)];
  llvm::support::endian::write<T, llvm::support::little,
                               llvm::support::unaligned>(bytes, value);
  out.append(bytes, sizeof(T));
}

void appendSized(std::string &out, llvm::StringRef text) {
  append<std::uint32_t>(out, static_cast<std::uint32_t>(text.size()));
  out.append(text.data(), text.size());
}

std::string encodeFacts(const PreambleFacts &facts) {
  std::string out;
  append<std::uint32_t>(out, static_cast<std::uint32_t>(facts.probes.size()));
  for (const FileProbe &probe : facts.probes) {
    append<std::uint8_t>(out, static_cast<std::uint8_t>(probe.kind));
    append<std::uint64_t>(out, probe.size);
    append<std::int64_t>(out, probe.modificationTime);
    appendSized(out, probe.path);
  }
  for (const std::vector<std::string> *names :
       {&facts.spelledNames, &facts.headerMacros}) {
    append<std::uint32_t>(out, static_cast<std::uint32_t>(names->size()));
    for (const std::string &name : *names)
      appendSized(out, name);
  }
  return out;
}

// Reads numbers and byte runs from the front of the bytes; every read checks
// that the bytes are there, so no length read from the input is trusted.
class ByteReader {
public:
  explicit ByteReader(llvm::StringRef bytes) : rest(bytes) {}

  template <typename T> bool read(T &value) {
    if (rest.size() < sizeof(T))
      return false;
    value = llvm::support::endian::read<T, llvm::support::little,
                                        llvm::support::unaligned>(rest.data());
    rest = rest.drop_front(sizeof(T));
    return true;
  }

  bool take(std::uint64_t length, llvm::StringRef &out) {
    if (rest.size() < length)
      return false;
    out = rest.take_front(length);
    rest = rest.drop_front(length);
    return true;
  }

  bool takeSized(llvm::StringRef &out) {
    std::uint32_t length;
    return read(length) && take(length, out);
  }

  bool skipZeros(std::size_t count) {
    llvm::StringRef zeros;
    return take(count, zeros) &&
           zeros.find_first_not_of('\0') == llvm::StringRef::npos;
  }

  /// Whether count records of at least minimum bytes each can be there.
  bool couldHold(std::uint32_t count, std::size_t minimum) const {
    return count <= rest.size() / minimum;
  }

  bool atEnd() const { return rest.empty(); }

private:
  llvm::StringRef rest;
};

bool decodeNames(ByteReader &reader, std::vector<llvm::StringRef> &names) {
  std::uint32_t count;
  if (!reader.read(count) || !reader.couldHold(count, nameRecordMinimum))
    return false;
  names.resize(count);
  for (llvm::StringRef &name : names)
    if (!reader.takeSized(name))
      return false;
  return true;
}

bool decodeFacts(llvm::StringRef bytes, PreambleEntryView &entry) {
  ByteReader reader(bytes);
  std::uint32_t count;
  if (!reader.read(count) || !reader.couldHold(count, probeRecordMinimum))
    return false;
  entry.probes.resize(count);
  for (FileProbe &probe : entry.probes) {
    std::uint8_t kind;
    llvm::StringRef path;
    if (!reader.read(kind) ||
        kind > static_cast<std::uint8_t>(FileProbe::Kind::Other) ||
        !reader.read(probe.size) || !reader.read(probe.modificationTime) ||
        !reader.takeSized(path))
      return false;
    probe.kind = static_cast<FileProbe::Kind>(kind);
    probe.path = path.str();
  }
  return decodeNames(reader, entry.spelledNames) &&
         decodeNames(reader, entry.headerMacros) && reader.atEnd();
}

} // namespace

std::string encodePreambleEntry(llvm::StringRef key, const PreambleFacts &facts,
                                llvm::StringRef pch) {
  std::string factBytes = encodeFacts(facts);
  std::string out;
  out.reserve(64 + key.size() + factBytes.size() + pch.size());
  out.append(magic.data(), magic.size());
  append<std::uint32_t>(out, formatVersion);
  append<std::uint32_t>(out, 0);
  append<std::uint64_t>(out, key.size());
  append<std::uint64_t>(out, factBytes.size());
  append<std::uint64_t>(out, pch.size());
  out.append(key.data(), key.size());
  out += factBytes;
  out.append(zerosToAlign(out.size()), '\0');
  out.append(pch.data(), pch.size());
  out.append(zerosAfterHeaders(out.size()), '\0');
  append<std::uint64_t>(out, llvm::xxHash64(out));
  return out;
}

std::optional<PreambleEntryView> decodePreambleEntry(llvm::StringRef bytes) {
  ByteReader reader(bytes);
  llvm::StringRef readMagic;
  std::uint32_t version, reserved;
  std::uint64_t keyLength, factsLength, pchLength, checksum;
  llvm::StringRef factBytes;
  PreambleEntryView entry;
  // Offsets within the bytes, for the padding that follows each part.
  auto offsetOf = [&](llvm::StringRef part) {
    return static_cast<std::size_t>(part.end() - bytes.begin());
  };
  if (!reader.take(magic.size(), readMagic) || readMagic != magic ||
      !reader.read(version) || version != formatVersion ||
      !reader.read(reserved) || reserved != 0 || !reader.read(keyLength) ||
      !reader.read(factsLength) || !reader.read(pchLength) ||
      !reader.take(keyLength, entry.key) ||
      !reader.take(factsLength, factBytes) ||
      !reader.skipZeros(zerosToAlign(offsetOf(factBytes))) ||
      !reader.take(pchLength, entry.pch) ||
      !reader.skipZeros(zerosAfterHeaders(offsetOf(entry.pch))) ||
      !reader.read(checksum) || !reader.atEnd())
    return std::nullopt;
  if (llvm::xxHash64(bytes.drop_back(checksumSize)) != checksum ||
      !decodeFacts(factBytes, entry))
    return std::nullopt;
  return entry;
}

} // namespace velmo::internal
