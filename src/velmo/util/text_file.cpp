/*
 * Reads regular files whole, replaces files through AtomicFile and turns paths into printable
 * text. Reading text is reading bytes followed by decodeUtf8Safe, so an I/O failure is thrown
 * while bad UTF-8 comes back in the Result. Both writers hand over the whole text before they
 * commit. The error messages take their path from pathToText, which converts it element by element
 * through nameToText.
 */
#include "velmo/util/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "velmo/types/unicode.h"
#include "velmo/util/atomic_file.h"
#include "velmo/util/file_descriptor.h"
#include "velmo/util/io_error.h"
#include "velmo/util/utf8_decoder.h"

namespace velmo::util {

Result<std::string> readTextFile(const std::filesystem::path& path) {
  return decodeUtf8Safe(readFileBytes(path));
}

std::string readFileBytes(const std::filesystem::path& path) {
  // O_NONBLOCK keeps a named pipe from blocking the open; it is refused below.
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0) throwIoError(pathToText(path), "open", errno);
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) throwIoError(pathToText(path), "stat", errno);
  // Opening a directory read-only succeeds, so it has to be refused here.
  if (S_ISDIR(info.st_mode)) throwIoError(pathToText(path), "read", EISDIR);
  if (!S_ISREG(info.st_mode)) throwIoError(pathToText(path), "read", EINVAL);
  std::string bytes;
  // The size is only a first guess. The extra byte leaves room for the read that reports the end:
  // 10 bytes leave one of 11 free, and the next read gives 0.
  bytes.resize(static_cast<std::size_t>(info.st_size) + 1);
  std::size_t used = 0;
  for (;;) {
    // A read with no room left would return 0 and pass for the end of the file, so a full buffer
    // grows first.
    if (used == bytes.size()) bytes.resize(bytes.size() * 2);
    const ssize_t got = ::read(fd.get(), bytes.data() + used, bytes.size() - used);
    if (got < 0) {
      if (errno == EINTR) continue;
      throwIoError(pathToText(path), "read", errno);
    }
    if (got == 0) break;
    used += static_cast<std::size_t>(got);
  }
  bytes.resize(used);
  fd.close();
  return bytes;
}

void writeTextFile(const std::filesystem::path& path, std::string_view text) {
  AtomicFile file(path);
  file.write(text);
  file.commit();
}

void writeTextFile(const OwnFolder& folder, std::string_view name, std::string_view text) {
  AtomicFile file(folder, name);
  file.write(text);
  file.commit();
}

std::string nameToText(std::string_view name) {
  std::string out;
  for (std::size_t pos = 0; pos < name.size();) {
    const types::DecodedChar c = types::decodeUtf8At(name, pos);
    types::appendUtf8(out, c.codePoint);
    pos += c.length;
  }
  return out;
}

std::string pathToText(const std::filesystem::path& path) {
  std::string out;
  if (path.has_root_directory()) out += '/';
  std::string last;
  bool first = true;
  for (const std::filesystem::path& element : path.relative_path()) {
    const std::string name = element.string();
    if (!first) out += '/';
    first = false;
    out += nameToText(name);
    last = name;
  }
  // A trailing "/" shows as an empty last element, already followed by "/".
  if (last == "." || last == "..") out += '/';
  return out;
}

}  // namespace velmo::util
