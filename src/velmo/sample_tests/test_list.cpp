/*
 * Converts a test list between memory and text, one line of name and state word per test, and
 * reads or replaces the file holding it. State words are kept as text, so a list with an unknown
 * word can still be read and written back; the failure comes when state() is called. Reading goes
 * from text to lines to words, and readTestListFile turns the error result into an exception.
 */
#include "velmo/sample_tests/test_list.h"

#include <stdexcept>

#include "velmo/sample_tests/test_dir_file.h"
#include "velmo/sample_tests/white_space_scan.h"
#include "velmo/util/own_folder.h"
#include "velmo/util/text_file.h"

namespace velmo::sample_tests {

namespace {

constexpr std::string_view kRun = "Run";
constexpr std::string_view kSkip = "Skip";

// A state written in parentheses, "(Run)" or "((Skip))", reads as the word inside.
std::string_view withoutParentheses(std::string_view word) {
  // The size test keeps a lone "(" or ")" from being cut; "((Skip))" loses one pair per round.
  while (word.size() >= 2 && word.front() == '(' && word.back() == ')') {
    word = word.substr(1, word.size() - 2);
  }
  return word;
}

}  // namespace

std::string_view testStateText(TestState state) { return state == TestState::Run ? kRun : kSkip; }

TestListEntry::TestListEntry(std::string name, TestState state)
    : name_(std::move(name)), stateWord_(testStateText(state)) {}

TestListEntry::TestListEntry(std::string name, std::string stateWord)
    : name_(std::move(name)), stateWord_(std::move(stateWord)) {}

TestListEntry TestListEntry::fromWords(std::string name, std::string_view stateWord) {
  std::string_view inner = withoutParentheses(stateWord);
  // Only a known word loses its parentheses: "(Run)" is stored as "Run", while "(Later)" stays as
  // written.
  if (inner == kRun || inner == kSkip) stateWord = inner;
  return TestListEntry(std::move(name), std::string(stateWord));
}

TestState TestListEntry::state() const {
  if (stateWord_ == kRun) return TestState::Run;
  if (stateWord_ == kSkip) return TestState::Skip;
  throw std::runtime_error("Unknown test state \"" + stateWord_ + "\" of test " + name_ +
                           " in testList file");
}

std::string showTestListLine(const std::string& name, TestState state) {
  std::string line = name;
  line += ' ';
  line += testStateText(state);
  line += '\n';
  return line;
}

// Names are written unescaped, so they must hold no white space: "a b" would come back as three
// words and make readTestList fail.
std::string serializeTestList(const TestList& list) {
  std::string text;
  for (const TestListEntry& entry : list) {
    text += entry.name();
    text += ' ';
    text += entry.stateWord();
    text += '\n';
  }
  return text;
}

Result<TestList> readTestList(std::string_view text) {
  TestList list;
  bool corrupted = false;
  detail::forEachLine(text, [&](std::string_view line) {
    // After the first bad line the remaining calls return at once.
    if (corrupted) return;
    std::string_view words[2];
    int count = 0;
    detail::forEachWord(line, [&](std::string_view word) {
      // Further words are counted but not stored, which keeps the index inside the array and still
      // lets the count reveal them.
      if (count < 2) words[count] = word;
      ++count;
    });
    if (count != 2) {
      corrupted = true;
      return;
    }
    list.push_back(TestListEntry::fromWords(std::string(words[0]), words[1]));
  });
  if (corrupted) return unexpected(std::string("Corrupted testList file"));
  return list;
}

void writeTestList(const util::OwnFolder& testDir, const TestList& list) {
  util::writeTextFile(testDir, "testList.txt", serializeTestList(list));
}

TestList readTestListFile(const std::filesystem::path& path) {
  if (!detail::isExistingFile(path)) return {};
  Result<TestList> list = readTestList(detail::readWholeText(path));
  if (!list) throw std::runtime_error(list.error());
  return std::move(list).value();
}

}  // namespace velmo::sample_tests
