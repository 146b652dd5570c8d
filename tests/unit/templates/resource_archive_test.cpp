/*
 * Extracts the embedded resource archive into temporary directories and checks what lands on disk:
 * contents, modes, times, and whether clang can compile against the headers. The read-only checks
 * share one extraction, made before the first test of the suite and removed after its last unless
 * one failed. Tests in that suite must therefore leave the tree as they found it. The tests about
 * existing user files and blocked paths each extract into a directory of their own.
 */
#include "velmo/templates/resource_archive.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/shell.h"
#include "support/temp_dir.h"
#include "velmo/resources/embedded_resources.h"
#include "velmo/util/io_error.h"
#include "velmo/util/zip_archive.h"

namespace velmo::templates {
namespace {

namespace fs = std::filesystem;
using velmo::test_support::appendQuoted;
using velmo::test_support::readFile;
using velmo::test_support::runCommand;
using velmo::test_support::shellQuote;
using velmo::test_support::writeFile;

// The expected bytes come from the source tree, not from the archive, so a stale archive shows up
// as a difference.
std::string sampleFile(const char* name) {
  return readFile(fs::path(VELMO_SOURCE_DIR) / "resources" / "cpplib" / name);
}

// One extraction serves the tests that only look at its result: it writes
// some tens of megabytes.
class ExtractedArchiveTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string pattern = (fs::temp_directory_path() / "velmo-archive-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so the string must be writable and holds the
    // real path afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = new fs::path(pattern);
    // A strict umask must not change the modes of the written files.
    mode_t previous = umask(077);
    // With mask 077 a file created with mode 0664 would end up as 0600, so the extraction has to
    // set the modes explicitly to pass the later check.
    extractResourceArchive(*root_);
    // The mask belongs to the whole process and would otherwise affect files of later tests.
    umask(previous);
  }

  static void TearDownTestSuite() {
    // Asks about the whole suite, so one failed test keeps the shared tree.
    if (::testing::UnitTest::GetInstance()->current_test_suite()->Failed()) {
      std::cerr << "extracted archive kept: " << *root_ << "\n";
    } else {
      fs::remove_all(*root_);
    }
    delete root_;
  }

  static const fs::path& root() { return *root_; }

 private:
  static fs::path* root_;
};

fs::path* ExtractedArchiveTest::root_ = nullptr;

TEST_F(ExtractedArchiveTest, SampleLibraryIsWrittenByteForByte) {
  for (const char* name : {"README.txt", "dummy.cpp", "example.h"}) {
    EXPECT_EQ(readFile(root() / "cpplib" / name), sampleFile(name)) << name;
  }
  EXPECT_EQ(fs::file_size(root() / "cpplib/README.txt"), 155u);
  EXPECT_EQ(fs::file_size(root() / "cpplib/dummy.cpp"), 181u);
  // The count fits the text below: 12 characters and two line feeds, then 29 characters and two
  // line feeds, 45 in all.
  EXPECT_EQ(fs::file_size(root() / "cpplib/example.h"), 45u);
  EXPECT_EQ(readFile(root() / "cpplib/example.h"),
            "#pragma once\n\n#define SZ(c) (int)(c).size()\n\n");
}

TEST_F(ExtractedArchiveTest, WritesOnlyTheHeaderTreeAndTheSampleLibrary) {
  std::map<std::string, int> filesPerFolder;
  for (const auto& entry : fs::recursive_directory_iterator(root())) {
    if (entry.is_directory()) continue;
    fs::path relative = fs::relative(entry.path(), root());
    auto part = relative.begin();
    std::string folder = part->string();
    // Groups by the first path part, or by two parts below include: include/c++/vector counts for
    // include/c++, cpplib/README.txt for cpplib. A stray file in the root would become a group of
    // its own.
    if (folder == "include") folder += "/" + (++part)->string();
    ++filesPerFolder[folder];

    struct stat st {};
    // lstat doesn't follow links, so a symbolic link is reported as one and fails the regular-file
    // check.
    ASSERT_EQ(lstat(entry.path().c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode)) << relative;
    EXPECT_EQ(st.st_mode & 07777, 0664u) << relative;
  }
  // Has to come before the lookups below, because operator[] adds a missing folder to the map with
  // count 0.
  ASSERT_EQ(filesPerFolder.size(), 4u);
  EXPECT_EQ(filesPerFolder["cpplib"], 3);
  // Lower bounds show that the big header folders were not cut short, without pinning their exact
  // number of files.
  EXPECT_GT(filesPerFolder["include/c++"], 500);
  EXPECT_GT(filesPerFolder["include/crt"], 20);
  EXPECT_GT(filesPerFolder["include/clang-builtins"], 100);

  for (const char* header :
       {"include/c++/vector", "include/c++/i686-w64-mingw32/bits/stdc++.h",
        "include/c++/i686-w64-mingw32/bits/c++config.h", "include/crt/stdio.h",
        "include/crt/_mingw.h", "include/crt/mm_malloc.h", "include/crt/float.h",
        "include/clang-builtins/stddef.h", "include/clang-builtins/immintrin.h"}) {
    EXPECT_TRUE(fs::is_regular_file(root() / header)) << header;
  }
}

TEST_F(ExtractedArchiveTest, ModificationTimesComeFromTheEntries) {
  // Parses the same embedded bytes again to get the expected times. Writing content updates a
  // file's time, so the extraction must set it after the last write.
  auto archive = util::ZipArchive::parse(velmo_resource_archive.bytes());
  ASSERT_TRUE(archive) << archive.error();
  for (const util::ZipEntry& entry : archive->entries()) {
    struct stat st {};
    ASSERT_EQ(stat((root() / entry.name).c_str(), &st), 0) << entry.name;
    EXPECT_EQ(st.st_mtime, entry.modificationTime) << entry.name;
  }
}

// The default options of a workspace created without --cpp-use-system-headers.
TEST_F(ExtractedArchiveTest, ClangParsesTheStandardLibraryWithTheDefaultMinGWOptions) {
  // Lies outside cpplib, so the quoted include of example.h resolves through the -I option and not
  // through the source's own folder.
  const fs::path solution = root() / "solution.cpp";
  writeFile(solution,
            "#include <bits/stdc++.h>\n"
            "#include \"example.h\"\n"
            "using namespace std;\n"
            "int main() {\n"
            "  vector<int> v = {3, 1, 2};\n"
            "  sort(v.begin(), v.end());\n"
            "  printf(\"%d %f\\n\", SZ(v), sqrt(2.0) + DBL_EPSILON);\n"
            "  return 0;\n"
            "}\n");
  const std::string r = root().string();
  // Only parsing is asked for, so no linker or Windows libraries are needed. Together with
  // -nostdinc below, success shows that the extracted headers suffice without the host's.
  std::string command = "clang++-16 -fsyntax-only";
  for (const std::string& option : std::vector<std::string>{
           "-target", "i386-pc-mingw32", "-nostdinc", "-isystem", r + "/include/c++", "-isystem",
           r + "/include/c++/i686-w64-mingw32", "-isystem", r + "/include/crt", "-I", r + "/cpplib",
           "-std=c++14", "-fparse-all-comments", "-DONLINE_JUDGE"}) {
    appendQuoted(command, option);
  }
  const fs::path diagnostics = root() / "diagnostics.txt";
  command += " " + shellQuote(solution.string()) + " 2>" + shellQuote(diagnostics.string());
  EXPECT_EQ(runCommand(command), 0);
  // Exit status 0 still allows warnings; the empty file rules them out too.
  EXPECT_EQ(readFile(diagnostics), "");
  // The tree is shared: left behind, these two files would add groups to the count of files per
  // folder when that test runs later.
  fs::remove(solution);
  fs::remove(diagnostics);
}

class ExtractIntoWorkspaceTest : public velmo::test_support::TempDirTest {};

TEST_F(ExtractIntoWorkspaceTest, ReplacesTheSampleFilesAndLeavesTheUsersOwn) {
  writeFile(dir() / "cpplib/README.txt", "the user's notes");
  writeFile(dir() / "cpplib/mine.h", "#pragma once\n");
  writeFile(dir() / "velmo.ini", "[core]\n");
  // Only README.txt has a counterpart in the archive, so it alone is replaced.
  extractResourceArchive(dir());
  EXPECT_EQ(readFile(dir() / "cpplib/README.txt"), sampleFile("README.txt"));
  EXPECT_EQ(readFile(dir() / "cpplib/mine.h"), "#pragma once\n");
  EXPECT_EQ(readFile(dir() / "velmo.ini"), "[core]\n");
}

TEST_F(ExtractIntoWorkspaceTest, AFileInThePlaceOfIncludeStopsTheExtraction) {
  // The archive needs a directory of this name. The extraction must report the conflict and not
  // delete the file to make room.
  writeFile(dir() / "include", "not a directory");
  EXPECT_THROW(extractResourceArchive(dir()), util::IoError);
  EXPECT_EQ(readFile(dir() / "include"), "not a directory");
}

}  // namespace
}  // namespace velmo::templates
