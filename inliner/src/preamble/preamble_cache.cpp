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
#include "llvm/Support/Path.h"
#include "llvm/Support/SHA256.h"
#include "llvm/Support/raw_ostream.h"

#include "preamble/preamble_entry.h"
#include "velmo/util/temporary_file.h"

namespace velmo::internal {

namespace {

// An entry is "<SHA-256 of the key in hex>.pch"; while it is written it is
// the tool's temporary file of that name, locked by its writer. Nothing else
// in the folder is ever touched.
constexpr std::size_t hashDigits = 64;
constexpr llvm::StringLiteral entrySuffix(".pch");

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
  return util::isTemporaryFileName(name) &&
         isEntryName(name.drop_back(util::kTemporaryNameExtraBytes));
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

// The cache folder, <workspace>/.velmo/preamble-cache, opened level by level
// from the workspace without following a link: nothing is read, removed or
// written through a link at .velmo or at the cache folder, and the cache
// goes unused then. The folder itself is made when asked; a missing .velmo
// is never made.
FileDescriptor openCacheFolder(llvm::StringRef folder, bool create) {
  llvm::StringRef velmo = llvm::sys::path::parent_path(folder);
  llvm::StringRef root = llvm::sys::path::parent_path(velmo);
  util::OwnFolderOpening hidden = util::openOwnFolder(
      root.empty() ? "." : root.str(), llvm::sys::path::filename(velmo).str(),
      util::MissingFolder::Fail);
  if (hidden.fd < 0)
    return FileDescriptor(-1);
  FileDescriptor parent(hidden.fd);
  util::OwnFolderOpening cache = util::openOwnLevel(
      parent.get(), llvm::sys::path::filename(folder).str(),
      create ? util::MissingFolder::Create : util::MissingFolder::Fail);
  return FileDescriptor(cache.fd);
}

bool sameFile(const struct stat &a, const struct stat &b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Removes the temporary file when its lock is free: its writer is gone. The
// lock is held through the removal, and the name must still lead to the
// file locked.
void removeIfAbandoned(int folder, const char *name) {
  FileDescriptor file(
      ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat opened;
  if (file.get() < 0 || ::fstat(file.get(), &opened) != 0 ||
      !S_ISREG(opened.st_mode) || ::flock(file.get(), LOCK_EX | LOCK_NB) != 0)
    return;
  struct stat named;
  if (::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
      sameFile(named, opened))
    ::unlinkat(folder, name, 0);
}

struct ListedEntry {
  std::string name;
  std::int64_t modificationTime;
};

// Every entry of the folder, each an unlinked regular file; removes
// abandoned temporary files on the way. Links are never followed.
std::vector<ListedEntry> listEntries(DIR *directory) {
  std::vector<ListedEntry> entries;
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
    if (entry)
      entries.push_back({name.str(), nanoseconds(status.st_mtim)});
    else
      removeIfAbandoned(folder, item->d_name);
  }
  return entries;
}

// Keeps the capacity most recently used entries of the open folder.
void removeLeastRecentlyUsed(int folder, std::size_t capacity) {
  // A descriptor of its own for the listing; every removal below is made in
  // the folder itself.
  int fd = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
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
  const FileDescriptor cache = openCacheFolder(folder, /*create=*/false);
  if (cache.get() < 0)
    return std::nullopt;
  const std::string name = entryName(key);
  std::string path = folder + "/" + name;
  // Not blocking: a FIFO put in place of an entry must not stall the build.
  FileDescriptor file(::openat(cache.get(), name.c_str(),
                               O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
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
    if (lock.held() &&
        ::fstatat(cache.get(), name.c_str(), &current, AT_SYMLINK_NOFOLLOW) ==
            0 &&
        sameFile(current, status))
      ::unlinkat(cache.get(), name.c_str(), 0);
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
  const FileDescriptor cache = openCacheFolder(folder, /*create=*/true);
  if (cache.get() < 0)
    return;
  util::TemporaryFile temporary;
  bool ok = !temporary.create(cache.get(), entryName(key)) &&
            !temporary.write(encodePreambleEntry(key, facts, pch)) &&
            markUsed(temporary.fd());
  // The lock is taken only to put the entry in place and to remove others:
  // the tool's other commands fail rather than wait for it, so it is not
  // held while the file is written. An entry is sealed by its checksum, so
  // one that a power cut left short is found and dropped: it is not flushed
  // to the disk. A temporary file that is not renamed goes with `temporary`.
  LockAttempt lock(lockFile);
  ok = ok && lock.held() && !temporary.renameOverTarget();
  if (!ok)
    return;
  removeLeastRecentlyUsed(cache.get(), capacity);
}

} // namespace velmo::internal
