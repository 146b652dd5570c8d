// testList.txt: which tests the test program runs, one "name state" line each.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "velmo/types/result.h"

namespace velmo::util {
class OwnFolder;
}

namespace velmo::sample_tests {

enum class TestState { Run, Skip };

/// "Run" or "Skip".
std::string_view testStateText(TestState state);

/// One line of a test list. A hand-edited file may hold a state word that is
/// neither "Run" nor "Skip": the entry keeps it and only state() rejects it.
class TestListEntry {
 public:
  TestListEntry(std::string name, TestState state);
  /// Keeps the word as read; "Run" and "Skip" in parentheses read as the word.
  static TestListEntry fromWords(std::string name, std::string_view stateWord);

  const std::string& name() const { return name_; }
  const std::string& stateWord() const { return stateWord_; }
  /// Throws std::runtime_error for a state word other than "Run" or "Skip".
  TestState state() const;

  friend bool operator==(const TestListEntry&, const TestListEntry&) = default;

 private:
  TestListEntry(std::string name, std::string stateWord);

  std::string name_;
  std::string stateWord_;
};

using TestList = std::vector<TestListEntry>;

/// The name, one space, "Run" or "Skip" and a line feed.
std::string showTestListLine(const std::string& name, TestState state);
std::string serializeTestList(const TestList& list);

/// Every line must hold exactly two words (name and state), otherwise the
/// error "Corrupted testList file".
Result<TestList> readTestList(std::string_view text);

/// Replaces testList.txt of the test directory with the list (the entry
/// itself, a link there never written through). Throws util::IoError.
void writeTestList(const util::OwnFolder& testDir, const TestList& list);

/// The empty list when nothing but a directory or nothing at all is at the
/// path. A corrupted list, an unreadable or undecodable file is an unexpected
/// failure: it throws (util::IoError, or std::runtime_error for the content).
TestList readTestListFile(const std::filesystem::path& path);

}  // namespace velmo::sample_tests
