// A fresh folder on another file system than a given path (in /dev/shm,
// a memory file system on Linux), where no rename from that path reaches;
// removed with everything below it when the object goes.
#pragma once

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace velmo::test_support {

class OtherFileSystemDir {
 public:
  explicit OtherFileSystemDir(const std::filesystem::path& near) {
    std::string pattern = "/dev/shm/velmo-test-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) return;
    path_ = pattern;
    struct stat here;
    struct stat there;
    active_ = ::stat(near.c_str(), &here) == 0 && ::stat(path_.c_str(), &there) == 0 &&
              here.st_dev != there.st_dev;
  }
  OtherFileSystemDir(const OtherFileSystemDir&) = delete;
  OtherFileSystemDir& operator=(const OtherFileSystemDir&) = delete;
  ~OtherFileSystemDir() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }

  /// False when no folder on another file system could be made: the test
  /// should skip.
  bool active() const { return active_; }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  bool active_ = false;
};

}  // namespace velmo::test_support
