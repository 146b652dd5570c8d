/*
 * Stores entries in a cache folder and checks when they can be found again, when they are refused
 * and deleted, and which files the cache may remove. An entry joins a key, the facts about the
 * headers it was built from and the precompiled bytes. The fixture records probes of real files in
 * a temporary folder, so a test can change a header after storing and see whether the entry still
 * holds. Tests also edit, rename and lock the files on disk directly, to stand for damage and for
 * other runs of the tool.
 */
#include "preamble/preamble_cache.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace velmo::internal {
namespace {

using velmo::test_support::readFile;
using velmo::test_support::writeFile;
namespace fs = std::filesystem;

constexpr std::int64_t second = 1'000'000'000;

// Bytes that look like nothing else in an entry; large enough that the
// entry is mapped rather than read.
std::string pchBytes(std::size_t size, unsigned seed) {
  // A fixed seed gives the same bytes on each run, so a failure can be repeated.
  std::mt19937 random(seed);
  std::string bytes = "PCH-BYTES";
  while (bytes.size() < size)
    bytes.push_back(static_cast<char>(random()));
  // Cuts the result to the exact size: 13 gives the nine letters of the prefix and four random
  // bytes. A size below nine would cut the prefix that the damage test searches for.
  bytes.resize(size);
  return bytes;
}

std::int64_t modificationTime(const fs::path &path) {
  struct stat status;
  // Reads a symbolic link itself rather than its target, in line with the no-follow flag in
  // setModificationTime.
  EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
  return status.st_mtim.tv_sec * second + status.st_mtim.tv_nsec;
}

void setModificationTime(const fs::path &path, std::int64_t time) {
  // UTIME_OMIT leaves the access time alone; the second element is the modification time, split
  // into seconds and nanoseconds.
  const struct timespec times[2] = {{0, UTIME_OMIT}, {time / second, time % second}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

std::int64_t now() {
  struct timespec time;
  ::clock_gettime(CLOCK_REALTIME, &time);
  return time.tv_sec * second + time.tv_nsec;
}

class PreambleCacheTest : public velmo::test_support::TempDirTest {
protected:
  void SetUp() override {
    TempDirTest::SetUp();
    writeFile(dir() / "headers/vector", "// vector\n");
    // A probe records the state of a path when it is taken, so the header must be written first.
    // The missing path is probed on purpose: its absence is a fact that the entry depends on.
    facts.probes = {probeFile((dir() / "headers/vector").string()),
                    probeFile((dir() / "headers/missing").string()),
                    probeFile((dir() / "headers").string())};
    // SPELLED_NAME also serves as a text that the damage test can find in the entry's bytes.
    facts.spelledNames = {"SPELLED_NAME", "vector", "TEMPLATE_H"};
    facts.headerMacros = {"_GLIBCXX_VECTOR"};
  }

  // Each call makes a new object over the same folder and lock file, so the tests do not lean on
  // state kept inside one object.
  PreambleCache cache(std::size_t capacity = 4) const {
    return PreambleCache(folder().string(), (dir() / "lock").string(), capacity);
  }
  fs::path folder() const { return dir() / "pch"; }

  /// The names of the folder's files.
  std::set<std::string> files() const {
    std::set<std::string> names;
    if (fs::is_directory(folder()))
      for (const fs::directory_entry &item : fs::directory_iterator(folder()))
        names.insert(item.path().filename().string());
    return names;
  }

  /// Stores the entry and gives back the path of the one file it added.
  fs::path storeOne(const std::string &key, const std::string &pch) {
    // The new file is found by comparing the folder before and after, so the key must not be
    // stored yet: replacing an entry adds no name. The capacity must also leave room for one more.
    std::set<std::string> before = files();
    cache().store(key, facts, pch);
    std::set<std::string> after = files();
    std::vector<std::string> added;
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(),
                        std::back_inserter(added));
    EXPECT_EQ(added.size(), 1u);
    return added.empty() ? fs::path() : folder() / added.front();
  }

  PreambleFacts facts;
};

// The views point into the strings of names, which must outlive the set. Comparing sets ignores
// order and duplicates.
template <typename Names> std::set<std::string_view> asSet(const Names &names) {
  return {names.begin(), names.end()};
}

TEST_F(PreambleCacheTest, StoredEntryComesBackWhole) {
  const struct {
    const char *name;
    std::string pch;
    bool withFacts;
  } cases[] = {
      {"empty", "", false},
      {"small", pchBytes(13, 1), true},
      {"mapped", pchBytes(300'001, 2), true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    PreambleFacts stored = c.withFacts ? facts : PreambleFacts{};
    cache().store(c.name, stored, c.pch);

    std::optional<LoadedPreamble> loaded = cache().find(c.name);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->pch.str(), c.pch);
    EXPECT_EQ(asSet(loaded->spelledNames), asSet(stored.spelledNames));
    EXPECT_EQ(asSet(loaded->headerMacros), asSet(stored.headerMacros));
    // In place for clang: aligned, and ended by a terminator.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(loaded->pch.data()) % 8, 0u);
    EXPECT_EQ(loaded->pch.data()[loaded->pch.size()], '\0');
  }
  EXPECT_FALSE(cache().find("never stored"));
}

TEST_F(PreambleCacheTest, EntryOfAnotherKeyUnderTheNameIsNotUsedAndIsRemoved) {
  const fs::path nameOfB = storeOne("key B", "b");
  fs::remove(nameOfB);
  const fs::path nameOfA = storeOne("key A", "a");
  // The file now has the name that belongs to key B but holds key A inside, so the lookup must
  // compare the stored key and not trust the name alone.
  fs::rename(nameOfA, nameOfB);

  EXPECT_FALSE(cache().find("key B"));
  EXPECT_FALSE(fs::exists(nameOfB));
  EXPECT_FALSE(cache().find("key A"));
}

TEST_F(PreambleCacheTest, DamagedEntryIsNotUsedAndIsRemoved) {
  const std::string key = "the whole key";
  const fs::path entry = storeOne(key, pchBytes(100'000, 3));
  const std::string good = readFile(entry);
  // Shows that the undamaged entry is accepted; otherwise the refusals below would prove nothing.
  ASSERT_TRUE(cache().find(key));
  auto flipAt = [&](std::string_view part) {
    std::size_t at = good.find(part);
    EXPECT_NE(at, std::string::npos) << part;
    std::string bad = good;
    // Changes one bit and keeps the length, so a check of sizes alone would miss it. In
    // SPELLED_NAME the byte at 12 / 2 = 6 turns from D into d.
    bad[at + part.size() / 2] ^= 0x20;
    return bad;
  };
  std::mt19937 random(7);
  auto randomBytes = [&](std::size_t size) {
    std::string bytes(size, '\0');
    for (char &byte : bytes)
      byte = static_cast<char>(random());
    return bytes;
  };

  const struct {
    const char *name;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"header only", good.substr(0, good.find(key))},
      {"cut in the facts", good.substr(0, good.find("SPELLED_NAME"))},
      {"cut in the headers", good.substr(0, good.size() / 2)},
      {"last byte cut", good.substr(0, good.size() - 1)},
      {"a byte added", good + '\0'},
      {"random bytes", randomBytes(good.size())},
      {"a few random bytes", randomBytes(20)},
      {"flipped in the magic", flipAt(good.substr(0, 4))},
      {"flipped in the key", flipAt(key)},
      {"flipped in a probe", flipAt("headers/vector")},
      {"flipped in a name", flipAt("SPELLED_NAME")},
      {"flipped in the headers", flipAt("PCH-BYTES")},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // Writes the file anew for each case, because the lookup of the case before must have deleted
    // it.
    writeFile(entry, c.bytes);
    EXPECT_FALSE(cache().find(key));
    EXPECT_FALSE(fs::exists(entry));
  }
}

TEST_F(PreambleCacheTest, EntryHoldsWhileItsHeadersAreAsTheyWere) {
  const fs::path vector = dir() / "headers/vector";
  const struct {
    const char *name;
    // Runs after the entry is stored, so it acts as a change made between two runs of the tool.
    std::function<void()> change;
    bool holds;
  } cases[] = {
      {"unchanged", [] {}, true},
      {"a file added to a searched folder", [&] { writeFile(dir() / "headers/new", ""); }, true},
      {"edited", [&] { writeFile(vector, "// vector, longer\n"); }, false},
      {"touched, same size",
       [&] { setModificationTime(vector, modificationTime(vector) + second); }, false},
      {"a header missing before now there", [&] { writeFile(dir() / "headers/missing", ""); },
       false},
      {"a file became a folder",
       [&] {
         fs::remove(vector);
         fs::create_directory(vector);
       },
       false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(folder());
    fs::remove_all(dir() / "headers");
    writeFile(vector, "// vector\n");
    // The time must be set before the probes are taken, or they would record the time of the write
    // and even the unchanged case would fail. The touched case then moves it by one second and
    // leaves the size at 10 bytes.
    setModificationTime(vector, 1'700'000'000 * second);
    facts.probes = {probeFile(vector.string()), probeFile((dir() / "headers/missing").string()),
                    probeFile((dir() / "headers").string())};
    const fs::path entry = storeOne("key", "pch");
    c.change();
    EXPECT_EQ(cache().find("key").has_value(), c.holds);
    // An entry that no longer holds is also deleted, not just passed over.
    EXPECT_EQ(fs::exists(entry), c.holds);
  }
}

TEST_F(PreambleCacheTest, LeastRecentlyUsedEntriesGoBeyondCapacity) {
  cache(2).store("A", facts, "a");
  cache(2).store("B", facts, "b");
  // This lookup has to count as a use. Without it A would be the oldest entry and would go in
  // place of B when C is stored.
  ASSERT_TRUE(cache(2).find("A"));
  cache(2).store("C", facts, "c");

  EXPECT_EQ(files().size(), 2u);
  EXPECT_FALSE(cache(2).find("B"));
  EXPECT_TRUE(cache(2).find("A"));
  EXPECT_TRUE(cache(2).find("C"));
}

TEST_F(PreambleCacheTest, LoadedEntryStaysReadableWhenReplacedOrRemoved) {
  const std::string first = pchBytes(200'000, 4);
  const fs::path entry = storeOne("key", first);
  std::optional<LoadedPreamble> loaded = cache().find("key");
  ASSERT_TRUE(loaded);

  // Replacing the entry must not write over the bytes that loaded still refers to.
  cache().store("key", facts, "second");
  EXPECT_EQ(cache().find("key")->pch, "second");
  fs::remove(entry);
  EXPECT_EQ(loaded->pch.str(), first);
}

TEST_F(PreambleCacheTest, NothingIsStoredWhileTheLockIsHeldElsewhere) {
  // This first store also creates the lock file, which the open call below needs because it passes
  // no O_CREAT.
  const fs::path entry = storeOne("key", "pch");
  writeFile(entry, "damaged");
  // Another open file description, as another run of the tool would hold.
  int other = ::open((dir() / "lock").c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(other, 0);
  // A flock lock belongs to the open file description, so it shuts out the cache's own attempt
  // even within the same process.
  ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);

  cache().store("other key", facts, "pch");
  // The one file is the damaged entry, so the refused store left nothing behind, not even a
  // temporary file.
  EXPECT_EQ(files().size(), 1u);
  // A bad entry is left for a later run rather than waited for.
  EXPECT_FALSE(cache().find("key"));
  EXPECT_TRUE(fs::exists(entry));

  ::close(other);
  // Closing the descriptor released the lock, so the same store now succeeds.
  cache().store("other key", facts, "pch");
  EXPECT_TRUE(cache().find("other key"));
}

TEST_F(PreambleCacheTest, FolderThatCannotHoldEntriesStoresNothing) {
  const struct {
    const char *name;
    fs::path folder;
    bool isFile;
  } cases[] = {
      {"parent missing", dir() / "missing/pch", false},
      {"a file", dir() / "file", true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    if (c.isFile)
      writeFile(c.folder, "not a folder");
    PreambleCache cache(c.folder.string(), (dir() / "lock").string());
    cache.store("key", facts, "pch");
    EXPECT_FALSE(cache.find("key"));
    // The parent of the plain file exists, while the missing parent must not have been created by
    // the attempt to store.
    EXPECT_EQ(fs::exists(c.folder.parent_path()), c.isFile);
  }
  EXPECT_EQ(readFile(dir() / "file"), "not a folder");
}

TEST_F(PreambleCacheTest, ForeignFilesAreLeftAloneAndAbandonedWritesRemoved) {
  const std::string hash(64, 'a');
  const std::string otherHash(64, 'b');
  // A folder that bears the name of an entry; the link made below does the same with a target
  // outside the cache. Neither may be taken for an entry.
  fs::create_directories(folder() / (hash + ".pch"));
  writeFile(folder() / "notes.txt", "mine");
  writeFile(folder() / (std::string(64, 'A') + ".pch"), "upper case");
  writeFile(folder() / (hash + ".pch.tmp-old123"), "not a name of ours");
  writeFile(dir() / "outside", "target");
  fs::create_symlink(dir() / "outside", folder() / (otherHash + ".pch"));
  // A write whose writer was killed (its lock free) and one still at work.
  writeFile(folder() / (hash + ".pch.velmo-000000001.tmp"), "");
  const fs::path live = folder() / (hash + ".pch.velmo-000000002.tmp");
  writeFile(live, "");
  const int writer = ::open(live.c_str(), O_RDONLY | O_CLOEXEC);
  // The held lock marks this file as a write still in progress, which must survive the cleanup
  // that takes the unlocked one.
  ASSERT_EQ(::flock(writer, LOCK_EX), 0);
  // Older than any entry: they would be the first to go if they counted.
  setModificationTime(folder() / "notes.txt", now() - 3600 * second);
  setModificationTime(folder() / (std::string(64, 'A') + ".pch"), now() - 3600 * second);
  // Taken once the seven foreign items are in place, including the abandoned write that is struck
  // from the expected names later.
  const std::set<std::string> foreign = files();

  cache(1).store("A", facts, "a");
  // With a capacity of 1 this pushes out A, so B is the only entry left.
  cache(1).store("B", facts, "b");
  ::close(writer);

  std::set<std::string> expected = foreign;
  expected.erase(hash + ".pch.velmo-000000001.tmp");
  std::set<std::string> left = files();
  // Six foreign items stay and B is added, which makes seven; an entry or temporary file too many
  // would show here.
  EXPECT_EQ(left.size(), expected.size() + 1);
  for (const std::string &name : expected)
    EXPECT_TRUE(left.count(name)) << name;
  EXPECT_TRUE(cache(1).find("B"));
  EXPECT_EQ(readFile(dir() / "outside"), "target");
  EXPECT_EQ(readFile(folder() / "notes.txt"), "mine");
}

} // namespace
} // namespace velmo::internal
