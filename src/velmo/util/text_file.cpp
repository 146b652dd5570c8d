#include "velmo/util/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>

#include "velmo/types/unicode.h"
#include "velmo/util/file_descriptor.h"
#include "velmo/util/io_error.h"
#include "velmo/util/utf8_decoder.h"

namespace velmo::util {
namespace {

void writeWithFlags(const std::filesystem::path& path, std::string_view text, int flags) {
  FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | flags, 0666));
  if (fd.get() < 0) throwIoError(pathToText(path), "open", errno);
  writeAll(fd.get(), text, path);
  if (fd.close() != 0) throwIoError(pathToText(path), "close", errno);
}

std::string showName(const std::string& name) {
  std::string out;
  for (std::size_t pos = 0; pos < name.size();) {
    const types::DecodedChar c = types::decodeUtf8At(name, pos);
    types::appendUtf8(out, c.codePoint);
    pos += c.length;
  }
  return out;
}

std::string randomPart() {
  static thread_local std::mt19937_64 generator{std::random_device{}()};
  return std::to_string(generator() % 1000000000);
}

// A symbolic link is kept: the file it points to is the one replaced.
std::filesystem::path resolveLinks(const std::filesystem::path& path) {
  std::error_code error;
  if (!std::filesystem::is_symlink(std::filesystem::symlink_status(path, error))) return path;
  std::filesystem::path resolved = std::filesystem::canonical(path, error);
  return error ? path : resolved;
}

// Removes the temporary file unless the rename has carried it over.
class TemporaryFile {
 public:
  explicit TemporaryFile(std::filesystem::path path) : path_(std::move(path)) {}
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    if (!committed_) ::unlink(path_.c_str());
  }
  const std::filesystem::path& path() const { return path_; }
  void commit() { committed_ = true; }

 private:
  std::filesystem::path path_;
  bool committed_ = false;
};

}  // namespace

Result<std::string> readTextFile(const std::filesystem::path& path) {
  return decodeUtf8Safe(readFileBytes(path));
}

std::string readFileBytes(const std::filesystem::path& path) {
  // O_NONBLOCK keeps a named pipe from blocking the open; it is refused below.
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0) throwIoError(pathToText(path), "open", errno);
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) throwIoError(pathToText(path), "stat", errno);
  if (S_ISDIR(info.st_mode)) throwIoError(pathToText(path), "read", EISDIR);
  if (!S_ISREG(info.st_mode)) throwIoError(pathToText(path), "read", EINVAL);
  std::string bytes;
  bytes.resize(static_cast<std::size_t>(info.st_size) + 1);
  std::size_t used = 0;
  for (;;) {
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
  writeWithFlags(path, text, O_TRUNC);
}

void appendTextFile(const std::filesystem::path& path, std::string_view text) {
  writeWithFlags(path, text, O_APPEND);
}

void writeFileAtomically(const std::filesystem::path& target, std::string_view text) {
  const std::filesystem::path path = resolveLinks(target);
  std::filesystem::path directory = path.parent_path();
  if (directory.empty()) directory = ".";
  const std::string name = path.filename().string();

  int rawFd = -1;
  std::filesystem::path temporaryPath;
  do {
    temporaryPath = directory / (name + randomPart() + ".tmp");
    rawFd = ::open(temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  } while (rawFd < 0 && errno == EEXIST);
  if (rawFd < 0) throwIoError(pathToText(temporaryPath), "open", errno);
  FileDescriptor fd(rawFd);
  TemporaryFile temporary(temporaryPath);

  struct stat info {};
  if (::stat(path.c_str(), &info) == 0 && ::fchmod(fd.get(), info.st_mode & 07777) != 0)
    throwIoError(pathToText(temporaryPath), "chmod", errno);
  writeAll(fd.get(), text, temporaryPath);
  if (fd.close() != 0) throwIoError(pathToText(temporaryPath), "close", errno);
  if (::rename(temporaryPath.c_str(), path.c_str()) != 0)
    throwIoError(pathToText(path), "rename", errno);
  temporary.commit();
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
    out += showName(name);
    last = name;
  }
  // A trailing "/" shows as an empty last element, already followed by "/".
  if (last == "." || last == "..") out += '/';
  return out;
}

}  // namespace velmo::util
