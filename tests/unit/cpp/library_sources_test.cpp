/*
 * Small folder trees are built in a temporary directory, and the walk's result is compared with
 * the paths it should give, order included. Directory order differs between file systems, so
 * inEnumerationOrder reads the real order with readdir and sorts the test's own names by it.
 * listFilesRecursively is handed the library folder itself, while collectLibrarySources is handed
 * its parent and looks for cpplib inside.
 */
#include "velmo/cpp/library_sources.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "support/unprivileged.h"
#include "velmo/config/config_error.h"
#include "velmo/util/io_error.h"

namespace velmo::cpp {
namespace {

namespace fs = std::filesystem;

// Leading dots start no extension: .cpp and ..cpp fail, while .hidden.cpp and a..cpp have a name
// before the last dot and pass. The extension() of std::filesystem would give .cpp for ..cpp, so
// it does not settle this case alone.
TEST(HasCppExtensionTest, OnlyALastExtensionOfExactlyCppPasses) {
  const struct {
    const char* name;
    bool passes;
  } cases[] = {
      {"lib.cpp", true},     {"geometry.inl.cpp", true},
      {".hidden.cpp", true}, {"a..cpp", true},
      {".cpp", false},       {"..cpp", false},
      {"lib.CPP", false},    {"lib.cpp.orig", false},
      {"lib.cpp~", false},   {"lib.", false},
      {"cpp", false},        {"lib.h", false},
      {"README.txt", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(hasCppExtension(fs::path("/ws/cpplib/sub") / c.name), c.passes) << c.name;
  }
  EXPECT_FALSE(hasCppExtension("/ws/cpplib/lib.cpp/")) << "a folder path names no file";
}

class LibrarySourcesTest : public test_support::TempDirTest {
 protected:
  fs::path library() const { return dir() / "cpplib"; }

  static void touch(const fs::path& path) {
    fs::create_directories(path.parent_path());
    test_support::writeFile(path, "// " + path.filename().string() + "\n");
  }

  /// The names in the order the file system enumerates the folder, which is
  /// the order the walk must keep; the names themselves come from the test.
  static std::vector<fs::path> inEnumerationOrder(const fs::path& folder,
                                                  std::vector<std::string> names) {
    std::vector<std::string> order;
    DIR* stream = ::opendir(folder.c_str());
    EXPECT_NE(stream, nullptr) << folder;
    // EXPECT_NE records the failure but goes on, so this return keeps readdir and closedir away
    // from a null stream.
    if (stream == nullptr) return {};
    while (const dirent* entry = ::readdir(stream)) order.emplace_back(entry->d_name);
    ::closedir(stream);
    // A name that was not enumerated gets the position order.size() and sorts last. It then stays
    // in the expected list, so the comparison fails instead of hiding the gap. The entries "." and
    // ".." only shift positions and do no harm.
    auto position = [&](const std::string& name) {
      return std::find(order.begin(), order.end(), name) - order.begin();
    };
    std::sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
      return position(a) < position(b);
    });
    std::vector<fs::path> paths;
    for (const std::string& name : names) paths.push_back(folder / name);
    return paths;
  }

  static void append(std::vector<fs::path>& to, const std::vector<fs::path>& more) {
    to.insert(to.end(), more.begin(), more.end());
  }
};

TEST_F(LibrarySourcesTest, FolderFilesComeBeforeSubfoldersWalkedDepthFirst) {
  for (const char* file : {"b.cpp", "a.cpp", "sub/z.cpp", "sub/inner/y.cpp", "other/x.cpp"}) {
    touch(library() / file);
  }

  // The two top-level files lead, in whichever order the folder yields them. Under sub, z.cpp must
  // precede inner/y.cpp even if inner is enumerated first, so that part can be written down
  // without asking the file system.
  std::vector<fs::path> expected = inEnumerationOrder(library(), {"b.cpp", "a.cpp"});
  for (const fs::path& folder : inEnumerationOrder(library(), {"sub", "other"})) {
    if (folder.filename() == "sub") {
      append(expected, {folder / "z.cpp", folder / "inner" / "y.cpp"});
    } else {
      append(expected, {folder / "x.cpp"});
    }
  }
  EXPECT_EQ(listFilesRecursively(library()), expected);
  EXPECT_EQ(collectLibrarySources(dir()), expected);
}

TEST_F(LibrarySourcesTest, CollectsEveryKindOfNonDirectoryWithTheCppExtension) {
  touch(library() / "README.txt");
  touch(library() / "example.h");
  touch(library() / "dummy.cpp");
  touch(library() / ".git" / "hooks.cpp");
  touch(dir() / "elsewhere" / "shared.cpp");
  // Files behind a folder link are reported under the link's path, here linked/shared.cpp, not
  // under elsewhere.
  fs::create_directory_symlink(dir() / "elsewhere", library() / "linked");
  fs::create_symlink(dir() / "elsewhere" / "shared.cpp", library() / "alias.cpp");
  // The extension fits but the target does not exist, so this link must be missing from the
  // result.
  fs::create_symlink(dir() / "missing.cpp", library() / "dangling.cpp");

  std::vector<fs::path> expected = inEnumerationOrder(library(), {"dummy.cpp", "alias.cpp"});
  for (const fs::path& folder : inEnumerationOrder(library(), {".git", "linked"})) {
    append(expected, {folder / (folder.filename() == ".git" ? "hooks.cpp" : "shared.cpp")});
  }
  EXPECT_EQ(collectLibrarySources(dir()), expected);
}

// The builder would wait on a named pipe for ever: the command stops, naming it.
TEST_F(LibrarySourcesTest, ASourceThatIsNoRegularFileStopsTheCommand) {
  touch(library() / "dummy.cpp");
  const fs::path pipe = library() / "sub" / "pipe.cpp";
  fs::create_directories(pipe.parent_path());
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
  // The plain listing still counts the pipe next to dummy.cpp; the refusal belongs to
  // collectLibrarySources.
  EXPECT_EQ(listFilesRecursively(library()).size(), 2u);
  try {
    collectLibrarySources(dir());
    ADD_FAILURE() << "a named pipe was taken for a source";
  } catch (const config::CommandError& error) {
    EXPECT_EQ(error.error().text, "Library source " + pipe.string() + " is not a regular file");
  }
}

TEST_F(LibrarySourcesTest, ALinkBackToAnAncestorIsNotWalkedAgain) {
  touch(library() / "top.cpp");
  touch(library() / "sub" / "low.cpp");
  // Both links lead back to cpplib, one by an absolute path and one by a relative one. Following
  // either would list top.cpp again under a longer path and could go round in circles.
  fs::create_directory_symlink(library(), library() / "sub" / "up");
  fs::create_directory_symlink("..", library() / "sub" / "parent");

  EXPECT_EQ(collectLibrarySources(dir()),
            (std::vector<fs::path>{library() / "top.cpp", library() / "sub" / "low.cpp"}));
}

TEST_F(LibrarySourcesTest, NoLibraryFolderGivesNoSources) {
  EXPECT_TRUE(collectLibrarySources(dir()).empty()) << "absent";

  fs::create_symlink(dir() / "gone", library());
  EXPECT_TRUE(collectLibrarySources(dir()).empty()) << "dangling link";
  // remove() deletes the link itself, not what it points to, and frees the name cpplib for the
  // next case.
  fs::remove(library());

  touch(library());
  EXPECT_TRUE(collectLibrarySources(dir()).empty()) << "regular file";
  fs::remove(library());

  touch(dir() / "real" / "lib.cpp");
  touch(dir() / "real" / "lib.h");
  fs::create_directory_symlink(dir() / "real", library());
  EXPECT_EQ(collectLibrarySources(dir()), (std::vector<fs::path>{library() / "lib.cpp"}))
      << "a link to a folder is the folder";
}

TEST_F(LibrarySourcesTest, AFolderThatCannotBeListedFailsTheWalk) {
  // Root can list a folder whatever its mode bits say, so the walk must run as an ordinary user to
  // fail. Creating the tree inside the callback makes that user its owner, who may change the
  // modes.
  test_support::asUnprivilegedUser(dir(), [&] {
    touch(library() / "a.cpp");
    fs::create_directories(library() / "locked");
    fs::permissions(library() / "locked", fs::perms::none);
    EXPECT_THROW(collectLibrarySources(dir()), util::IoError);
    // The rights are given back so that the folder can be listed and removed again afterwards.
    fs::permissions(library() / "locked", fs::perms::owner_all);
  });
}

}  // namespace
}  // namespace velmo::cpp
