/*
 * A recording function takes the place of the native builder, and the tests compare what reached
 * it with what inlineLibraryCode was given. The helper call() supplies fixed paths and the address
 * of recordingEntry, which stores its arguments in lastCall and returns nextResult. Those two are
 * globals because the entry is a plain function pointer with no room for a context argument. A
 * test that cares about the status sets nextResult before the call, and lastCall is read after it.
 */
#include "velmo/cpp/inliner_binding.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace velmo::cpp {
namespace {

namespace fs = std::filesystem;

/// What the entry saw, copied during the call as the real builder does.
struct EntryCall {
  std::string tempDir;
  // Nullness is kept apart from the vectors, since a null array with count 0 and a real empty
  // array would both copy to an empty vector.
  bool optionsNull = true, macrosNull = true, inputsNull = true;
  std::vector<std::string> options, macros, inputs;
  int limit = 0;
  std::string output;
  std::string cacheDir, lockFile;
};

EntryCall lastCall;
int nextResult = 0;

std::vector<std::string> copyStrings(const char* const* items, int count) {
  return std::vector<std::string>(items, items + count);
}

int recordingEntry(const char* tempDir, const char* const* options, int nOptions,
                   const char* const* macros, int nMacros, int limit, const char* const* inputs,
                   int nInputs, const char* output, const char* cacheDir, const char* lockFile) {
  // The values are matched to the fields by position. The three vectors share a type, so swapping
  // two of them would still compile and mix up the lists.
  lastCall = EntryCall{tempDir,
                       options == nullptr,
                       macros == nullptr,
                       inputs == nullptr,
                       copyStrings(options, nOptions),
                       copyStrings(macros, nMacros),
                       copyStrings(inputs, nInputs),
                       limit,
                       output,
                       cacheDir,
                       lockFile};
  return nextResult;
}

std::int64_t call(const std::vector<std::string>& options, const std::vector<std::string>& macros,
                  std::int64_t limit, const std::vector<fs::path>& inputs) {
  return inlineLibraryCode("/ws/p/.velmoproblem", options, macros, limit, inputs,
                           "/ws/p/submission.cpp", "/ws/.velmo/preamble-cache", "/ws/.velmo/lock",
                           &recordingEntry);
}

TEST(InlinerBindingTest, HandsEveryListOverInOrderWithItsLength) {
  nextResult = 0;
  // The repeated p.cpp, the blanks and the comma show that a list is neither stripped of
  // duplicates nor joined and split again on the way.
  call({"-std=c++14", "-DONLINE_JUDGE", "-isystem /my dir"}, {"ONLINE_JUDGE", "\xC3\xA9t\xC3\xA9"},
       2, {"/ws/p/p.cpp", "/ws/my lib/a,b.cpp", "/ws/p/p.cpp"});
  EXPECT_EQ(lastCall.tempDir, "/ws/p/.velmoproblem");
  EXPECT_EQ(lastCall.options,
            (std::vector<std::string>{"-std=c++14", "-DONLINE_JUDGE", "-isystem /my dir"}));
  EXPECT_EQ(lastCall.macros, (std::vector<std::string>{"ONLINE_JUDGE", "\xC3\xA9t\xC3\xA9"}));
  EXPECT_EQ(lastCall.inputs,
            (std::vector<std::string>{"/ws/p/p.cpp", "/ws/my lib/a,b.cpp", "/ws/p/p.cpp"}));
  EXPECT_EQ(lastCall.limit, 2);
  EXPECT_EQ(lastCall.output, "/ws/p/submission.cpp");
  EXPECT_EQ(lastCall.cacheDir, "/ws/.velmo/preamble-cache");
  EXPECT_EQ(lastCall.lockFile, "/ws/.velmo/lock");
}

TEST(InlinerBindingTest, EmptyListsAreArraysOfNoElements) {
  nextResult = 0;
  call({}, {}, 2, {});
  EXPECT_FALSE(lastCall.optionsNull);
  EXPECT_FALSE(lastCall.macrosNull);
  EXPECT_FALSE(lastCall.inputsNull);
  EXPECT_TRUE(lastCall.options.empty() && lastCall.macros.empty() && lastCall.inputs.empty());
}

TEST(InlinerBindingTest, LimitArrivesAsItsLow32BitsSigned) {
  // 4294967298 is 2^32 + 2, so its low half is 2; 4294967295 is 2^32 - 1, whose 32 set bits read
  // as -1 when signed.
  const struct {
    std::int64_t given;
    int arrives;
  } cases[] = {{2, 2}, {0, 0}, {-1, -1}, {4294967298LL, 2}, {4294967295LL, -1}};
  for (const auto& c : cases) {
    call({}, {}, c.given, {});
    EXPECT_EQ(lastCall.limit, c.arrives) << c.given;
  }
}

TEST(InlinerBindingTest, ResultComesBackUnchanged) {
  for (int result : {0, 1, 2, -1, 255}) {
    nextResult = result;
    EXPECT_EQ(call({}, {}, 2, {}), result);
  }
}

}  // namespace
}  // namespace velmo::cpp
