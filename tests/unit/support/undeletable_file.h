// Makes one file impossible to delete for the life of the object, so that
// tests can see how a failed deletion is handled: for a normal user by taking
// the write permission off its folder, for root (who ignores permissions) by
// the file system's immutable flag.
#pragma once

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <filesystem>

namespace velmo::test_support {

class UndeletableFile {
 public:
  explicit UndeletableFile(std::filesystem::path file) : file_(std::move(file)) {
    if (::geteuid() != 0) {
      std::filesystem::permissions(file_.parent_path(), std::filesystem::perms(0555));
      active_ = true;
      return;
    }
    active_ = setImmutable(true);
  }
  UndeletableFile(const UndeletableFile&) = delete;
  UndeletableFile& operator=(const UndeletableFile&) = delete;
  ~UndeletableFile() { release(); }

  /// False when this file system offers neither way: the test should skip.
  bool active() const { return active_; }

  /// The file was moved (with its folder) to `moved`.
  void follow(std::filesystem::path moved) { file_ = std::move(moved); }

  void release() {
    if (!active_) return;
    active_ = false;
    if (::geteuid() != 0) {
      std::filesystem::permissions(file_.parent_path(), std::filesystem::perms::owner_all);
    } else {
      setImmutable(false);
    }
  }

 private:
  bool setImmutable(bool on) {
    int fd = ::open(file_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
      flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
      done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
  }

  std::filesystem::path file_;
  bool active_ = false;
};

}  // namespace velmo::test_support
