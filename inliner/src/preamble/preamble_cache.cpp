#include "preamble/preamble_cache.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "llvm/ADT/StringExtras.h"
#include "llvm/Support/SHA256.h"
#include "llvm/Support/raw_ostream.h"

#include "preamble/preamble_entry.h"

namespace velmo::internal {

namespace {

// An entry is "<SHA-256 of the key in hex>.pch"; while it is written it is
// "<that name>.tmp-XXXXXX". Nothing else in the folder is ever touched.
constexpr std::size_t hashDigits = 64;
constexpr llvm::StringLiteral entrySuffix(".pch");
constexpr llvm::StringLiteral temporaryInfix(".tmp-");
constexpr std::size_t temporaryUniqueChars = 6;
// A temporary file lives while its entry is written, a second or so; one
// this old was left by a run that was killed.
constexpr std::int64_t abandonedAfterNanoseconds = 5LL * 60 * 1'000'000'000;

std::string entryName(const std::string &key) {
  return llvm::toHex(llvm::SHA256::hash(llvm::arrayRefFromStringRef(key)),
                     /*LowerCase=*/true) +
         entrySuffix.str();
}

bool startsWithHash(llvm::StringRef name) {
  return name.size() >= hashDigits &&
         llvm::all_of(name.take_front(hashDigits), [](char c) {
           return llvm::isDigit(c) || (c >= 'a' && c <= 'f');
         });
}

bool isEntryName(llvm::StringRef name) {
  return name.size() == hashDigits + entrySuffix.size() &&
         startsWithHash(name) && name.endswith(entrySuffix);
}

bool isTemporaryName(llvm::StringRef name) {
  llvm::StringRef rest = name.drop_front(std::min(name.size(), hashDigits));
  return startsWithHash(name) && rest.consume_front(entrySuffix) &&
         rest.consume_front(temporaryInfix) &&
         rest.size() == temporaryUniqueChars &&
         llvm::all_of(rest, llvm::isAlnum);
}

std::int64_t nanoseconds(const struct timespec &time) {
  return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

// The modification time is the order of use. It is set from the clock in full
// rather than left to the file system, whose time may not advance between
// two uses a moment apart.
bool markUsed(int fd) {
  struct timespec times[2];
  times[0].tv_nsec = UTIME_OMIT;
  times[0].tv_sec = 0;
  return ::clock_gettime(CLOCK_REALTIME, &times[1]) == 0 &&
         ::futimens(fd, times) == 0;
}

class FileDescriptor {
public:
  explicit FileDescriptor(int fd) : fd(fd) {}
  FileDescriptor(const FileDescriptor &) = delete;
  FileDescriptor &operator=(const FileDescriptor &) = delete;
  ~FileDescriptor() {
    if (fd >= 0)
      ::close(fd);
  }
  int get() const { return fd; }

private:
  int fd;
};

// The exclusive flock on the workspace lock file, held while this lives, when
// it could be had without waiting.
class LockAttempt {
public:
  explicit LockAttempt(const std::string &path)
      : file(::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY,
                    0666)) {
    if (file.get() < 0)
      return;
    int result;
    do
      result = ::flock(file.get(), LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    locked = result == 0;
  }
  bool held() const { return locked; }

private:
  FileDescriptor file;
  bool locked = false;
};

// Whether the cache folder is a folder itself, not a link to one: nothing is
// removed or written through a link in its place, and the cache goes unused.
bool isOwnFolder(const std::string &folder) {
  struct stat status;
  return ::lstat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool sameFile(const struct stat &a, const struct stat &b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool writeAll(int fd, llvm::StringRef bytes) {
  llvm::raw_fd_ostream out(fd, /*shouldClose=*/false, /*unbuffered=*/true);
  out << bytes;
  out.flush();
  bool written = !out.has_error();
  out.clear_error();
  return written;
}

struct ListedEntry {
  std::string name;
  std::int64_t modificationTime;
};

// Every entry of the folder, each an unlinked regular file; removes
// abandoned temporary files on the way. Links are never followed.
std::vector<ListedEntry> listEntries(DIR *directory) {
  std::vector<ListedEntry> entries;
  struct timespec now;
  if (::clock_gettime(CLOCK_REALTIME, &now) != 0)
    return entries;
  int folder = ::dirfd(directory);
  while (const struct dirent *item = ::readdir(directory)) {
    llvm::StringRef name(item->d_name);
    bool entry = isEntryName(name);
    if (!entry && !isTemporaryName(name))
      continue;
    struct stat status;
    if (::fstatat(folder, item->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(status.st_mode))
      continue;
    std::int64_t time = nanoseconds(status.st_mtim);
    if (entry)
      entries.push_back({name.str(), time});
    else if (nanoseconds(now) - time > abandonedAfterNanoseconds)
      ::unlinkat(folder, item->d_name, 0);
  }
  return entries;
}

// Keeps the capacity most recently used entries of the folder.
void removeLeastRecentlyUsed(const std::string &folder, std::size_t capacity) {
  // Opened without following a link, so every removal below is made in the
  // folder itself.
  int fd =
      ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0)
    return;
  std::unique_ptr<DIR, int (*)(DIR *)> directory(::fdopendir(fd), &::closedir);
  if (!directory) {
    ::close(fd);
    return;
  }
  std::vector<ListedEntry> entries = listEntries(directory.get());
  if (entries.size() <= capacity)
    return;
  // Newest first; the name settles equal times so every run agrees.
  std::sort(entries.begin(), entries.end(),
            [](const ListedEntry &a, const ListedEntry &b) {
              return a.modificationTime != b.modificationTime
                         ? a.modificationTime > b.modificationTime
                         : a.name < b.name;
            });
  for (std::size_t i = capacity; i < entries.size(); ++i)
    ::unlinkat(::dirfd(directory.get()), entries[i].name.c_str(), 0);
}

} // namespace

PreambleCache::PreambleCache(std::string folder, std::string lockFile,
                             std::size_t capacity)
    : folder(std::move(folder)), lockFile(std::move(lockFile)),
      capacity(capacity) {}

std::optional<LoadedPreamble>
PreambleCache::find(const std::string &key) const {
  if (!isOwnFolder(folder))
    return std::nullopt;
  std::string path = folder + "/" + entryName(key);
  // Not blocking: a FIFO put in place of an entry must not stall the build.
  FileDescriptor file(
      ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  struct stat status;
  if (file.get() < 0 || ::fstat(file.get(), &status) != 0 ||
      !S_ISREG(status.st_mode))
    return std::nullopt;
  // Mapped, not copied. Entries are only ever replaced by a rename or
  // removed, never rewritten in place, so the mapping stays whole while
  // another run changes the folder.
  llvm::ErrorOr<std::unique_ptr<llvm::MemoryBuffer>> buffer =
      llvm::MemoryBuffer::getOpenFile(
          file.get(), path, static_cast<std::uint64_t>(status.st_size),
          /*RequiresNullTerminator=*/false);
  if (!buffer)
    return std::nullopt;
  std::optional<PreambleEntryView> entry =
      decodePreambleEntry((*buffer)->getBuffer());
  if (!entry || entry->key != key || !probesStillHold(entry->probes)) {
    // Removed only while the lock shows that no writer is at work, and only
    // if the file read is still the one in place.
    LockAttempt lock(lockFile);
    struct stat current;
    if (lock.held() && ::lstat(path.c_str(), &current) == 0 &&
        sameFile(current, status))
      ::unlink(path.c_str());
    return std::nullopt;
  }
  markUsed(file.get());

  LoadedPreamble loaded;
  loaded.pch = entry->pch;
  for (auto [views, set] :
       {std::pair{&entry->spelledNames, &loaded.spelledNames},
        std::pair{&entry->headerMacros, &loaded.headerMacros}}) {
    set->reserve(views->size());
    for (llvm::StringRef name : *views)
      set->emplace(name.data(), name.size());
  }
  loaded.file = std::move(*buffer);
  return loaded;
}

void PreambleCache::store(const std::string &key, const PreambleFacts &facts,
                          llvm::StringRef pch) const {
  if (capacity == 0)
    return;
  // Only the folder itself is made: a missing workspace is not recreated.
  if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST)
    return;
  if (!isOwnFolder(folder))
    return;
  std::string path = folder + "/" + entryName(key);
  std::string temporary =
      path + temporaryInfix.str() + std::string(temporaryUniqueChars, 'X');
  int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0)
    return;
  bool ok = writeAll(fd, encodePreambleEntry(key, facts, pch)) && markUsed(fd);
  ok = ::close(fd) == 0 && ok;
  // The lock is taken only to put the entry in place and to remove others:
  // the tool's other commands fail rather than wait for it, so it is not
  // held while the file is written.
  LockAttempt lock(lockFile);
  ok = ok && lock.held() && ::rename(temporary.c_str(), path.c_str()) == 0;
  if (!ok) {
    ::unlink(temporary.c_str());
    return;
  }
  removeLeastRecentlyUsed(folder, capacity);
}

} // namespace velmo::internal
