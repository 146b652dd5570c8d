/*
 * Reads whole files into strings and writes them by filling a temporary file in the target's
 * folder, which then takes the target's name. Both writers open the folder first and create the
 * temporary file through that descriptor. Each step runs only if the ones before it succeeded, so
 * the first failure is the one thrown at the end. They differ in how the folder is opened, in
 * whether the old mode is copied, and in the last step.
 */
#include "support/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "velmo/util/temporary_file.h"

namespace velmo::internal {

namespace {

using util::SystemFailure;

// The text names the failed step and then the system's reason, as in "Cannot write file: a/b.cpp:
// open: No such file or directory".
std::runtime_error writeError(const std::string &path, SystemFailure failure) {
  return std::runtime_error("Cannot write file: " + path + ": " +
                            failure.operation + ": " +
                            std::strerror(failure.error));
}

struct SplitPath {
  std::string folder;
  std::string name;
};

// "x/y/a.cpp" gives "x/y" and "a.cpp", "a.cpp" gives "." and "a.cpp", and "/a.cpp" gives "/" and
// "a.cpp", where the plain substring would have left an empty folder.
SplitPath split(const std::string &path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos)
    return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// Owns a file descriptor and closes it once, which is why it cannot be copied. A negative value
// means that nothing was opened.
class Descriptor {
public:
  explicit Descriptor(int fd) : fd(fd) {}
  Descriptor(const Descriptor &) = delete;
  Descriptor &operator=(const Descriptor &) = delete;
  ~Descriptor() {
    if (fd >= 0)
      ::close(fd);
  }
  int get() const { return fd; }

private:
  int fd;
};

} // namespace

std::string readFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    throw std::runtime_error("File not found: " + path);
  std::string bytes{std::istreambuf_iterator<char>(in),
                    std::istreambuf_iterator<char>()};
  // A directory opens but cannot be read.
  if (in.bad())
    throw std::runtime_error("File not found: " + path);
  return bytes;
}

void writeFile(const std::string &path, std::string_view bytes) {
  const SplitPath file = split(path);
  // The folder's parent and its name are passed separately: "p/work/a.cpp" gives "p" and "work".
  const SplitPath folder = split(file.folder);
  util::OwnFolderOpening opening = util::openOwnFolder(
      folder.folder, folder.name, util::MissingFolder::Fail);
  if (opening.refused)
    throw std::runtime_error(
        util::ownFolderRefusal(opening.shown, opening.refusedLink));
  if (opening.fd < 0)
    throw writeError(path, opening.failure);
  // Declared before the temporary file, so the folder stays open until that object is destroyed.
  const Descriptor opened(opening.fd);
  util::TemporaryFile temporary;
  SystemFailure failure = temporary.create(opened.get(), file.name);
  if (!failure)
    failure = temporary.write(bytes);
  if (!failure)
    failure = temporary.renameOverTarget();
  if (failure)
    throw writeError(path, failure);
}

void replaceFile(const std::string &path, std::string_view bytes) {
  const SplitPath file = split(path);
  const Descriptor folder(
      util::openFolderForEntries(AT_FDCWD, file.folder.c_str(), 0));
  if (folder.get() < 0)
    throw writeError(path, {"open", errno});
  util::TemporaryFile temporary;
  SystemFailure failure = temporary.create(folder.get(), file.name);
  // The submission is the user's file: a link there keeps giving its mode.
  struct stat existing;
  // When no regular file exists at path, the temporary file keeps the mode it was created with.
  // The mask drops the file type bits, so 0100644 becomes 0644.
  if (!failure && ::stat(path.c_str(), &existing) == 0 &&
      S_ISREG(existing.st_mode) &&
      ::fchmod(temporary.fd(), existing.st_mode & 07777) != 0)
    failure = {"chmod", errno};
  if (!failure)
    failure = temporary.write(bytes);
  if (!failure)
    failure = temporary.commit();
  if (failure)
    throw writeError(path, failure);
}

} // namespace velmo::internal
