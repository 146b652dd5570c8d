// One of the tool's own folders held open: every level of it below the
// folder it stands in was opened without following a link, so what is
// written or removed relative to it stays inside it, whatever is swapped in
// by path meanwhile.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "velmo/util/file_descriptor.h"
#include "velmo/util/temporary_file.h"

namespace velmo::util {

class OwnFolder {
 public:
  /// Opens `base` (followed, as the user set it up) and then each level of
  /// the relative path `inside`, never through a link: a link or a file at
  /// any level throws IoError refusing it by name (as isOwnFolder does).
  /// Missing levels are made with MissingFolder::Create (the base's as any
  /// folder, links followed); otherwise a missing
  /// level throws IoError "<path>: open: No such file or directory".
  OwnFolder(const std::filesystem::path& base, const std::filesystem::path& inside,
            MissingFolder missing = MissingFolder::Create);

  /// The folder `path`, its own part found below `root`: from the first
  /// level named ".velmo", ".velmoproblem" or ".velmo.init" on (so a staged problem's
  /// folders are all its own too). A path with no such level lies in no own
  /// folder and is opened as it is.
  static OwnFolder below(const std::filesystem::path& root, const std::filesystem::path& path,
                         MissingFolder missing = MissingFolder::Create);

  /// The own folder as the constructor opens it with MissingFolder::Fail,
  /// or none when a level of it is missing.
  static std::optional<OwnFolder> ifPresent(const std::filesystem::path& base,
                                            const std::filesystem::path& inside);

  /// The own folder `name` inside this one.
  OwnFolder child(std::string_view name, MissingFolder missing = MissingFolder::Create) const;

  int fd() const { return fd_.get(); }
  /// The names of its entries ("." and ".." left out), read through its
  /// descriptor, in the order the system lists them. Throws IoError.
  std::vector<std::string> entryNames() const;
  /// The folder's path, for messages.
  const std::filesystem::path& path() const { return path_; }

 private:
  OwnFolder(FileDescriptor fd, std::filesystem::path path)
      : fd_(std::move(fd)), path_(std::move(path)) {}

  FileDescriptor fd_;
  std::filesystem::path path_;
};

/// Whether `path` below `root` lies in one of the tool's own folders (see
/// OwnFolder::below).
bool isInOwnFolder(const std::filesystem::path& root, const std::filesystem::path& path);

}  // namespace velmo::util
