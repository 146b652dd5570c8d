/*
 * Marks token ranges of a one-line in-memory file for removal, applies the marks and compares the
 * text that remains. The fixture turns token numbers into source locations, so a test names words
 * rather than offsets. Marks gather in the rewriter and can be queried until applyChanges carries
 * them out. The table cases show how overlapping marks merge; the plain tests cover the queries,
 * the ignored ranges and the single application.
 */
#include "optimize/range_rewriter.h"

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "clang/Basic/SourceManager.h"

namespace velmo::internal {
namespace {

// Five one-word tokens, each three characters apart.
constexpr const char *kText = "aa bb cc dd ee";

class RangeRewriterTest : public ::testing::Test {
protected:
  RangeRewriterTest()
      : file("main.cpp", kText), sourceManager(file.get()), rewriter(sourceManager, langOptions) {}

  // Token i starts at offset 3 * i, so token(2) is offset 6, the start of "cc".
  clang::SourceLocation token(int index) const {
    return sourceManager.getLocForStartOfFile(sourceManager.getMainFileID())
        .getLocWithOffset(3 * index);
  }

  // The end is the start of the last token, as in clang's token ranges: tokens(1, 2) runs from
  // offset 3 to 6, yet its removal takes all of "bb cc".
  clang::SourceRange tokens(int first, int last) const { return {token(first), token(last)}; }

  // Applies the marks as a side effect, so a test can call it once, after its last removeRange. A
  // null buffer means the file was not changed.
  std::string rewrittenText() {
    rewriter.applyChanges();
    const clang::RewriteBuffer *buffer =
        rewriter.getRewriteBufferFor(sourceManager.getMainFileID());
    return buffer == nullptr ? kText : std::string(buffer->begin(), buffer->end());
  }

  clang::LangOptions langOptions;
  // Members are initialised in this order: the reference is taken from file, and the rewriter is
  // built on it and on langOptions, so both must come before it.
  clang::SourceManagerForFile file;
  clang::SourceManager &sourceManager;
  RangeRewriter rewriter;
};

struct MarkCase {
  const char *name;
  // Pairs of first and last token, marked in this order; the order decides which mark has to
  // absorb which.
  std::vector<std::pair<int, int>> marks;
  const char *expected;
};

class RangeRewriterMarks : public RangeRewriterTest,
                           public ::testing::WithParamInterface<MarkCase> {};

TEST_P(RangeRewriterMarks, RemovesEachMarkedCharacterOnce) {
  for (const auto &[first, last] : GetParam().marks)
    rewriter.removeRange(token(first), token(last));
  EXPECT_EQ(rewrittenText(), GetParam().expected);
}

// In CoverStopsBeforeNextMark the cover 0 to 2 absorbs "bb" but not "dd", so the blanks on both
// sides of "dd" remain. In AbsorbedMarkEndsLater the marks 2 to 4 and 0 to 3 join into 0 to 4 and
// nothing is left.
INSTANTIATE_TEST_SUITE_P(
    Cases, RangeRewriterMarks,
    ::testing::Values(MarkCase{"SameRangeTwice", {{1, 1}, {1, 1}}, "aa  cc dd ee"},
                      MarkCase{"RangeInsideMarkedRange", {{1, 3}, {2, 2}}, "aa  ee"},
                      MarkCase{"OverlapFromTheLeft", {{1, 3}, {0, 2}}, " ee"},
                      MarkCase{"OverlapFromTheRight", {{0, 2}, {1, 3}}, " ee"},
                      // A shared token joins two marks, so the blank between them goes.
                      MarkCase{"SharedEndAndBegin", {{0, 1}, {1, 2}}, " dd ee"},
                      // Neighbouring tokens without a shared location stay two marks and
                      // the blank between them stays.
                      MarkCase{"NeighboursStayApart", {{0, 0}, {1, 1}}, "  cc dd ee"},
                      MarkCase{"CoverAbsorbsSeveral", {{1, 1}, {3, 3}, {0, 3}}, " ee"},
                      MarkCase{"CoverStopsBeforeNextMark", {{1, 1}, {3, 3}, {0, 2}}, "  ee"},
                      MarkCase{"AbsorbedMarkEndsLater", {{2, 4}, {0, 3}}, ""},
                      MarkCase{"NothingMarked", {}, "aa bb cc dd ee"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(RangeRewriterTest, IgnoresRangesThatCannotBeRemoved) {
  rewriter.removeRange(clang::SourceLocation(), token(1));
  rewriter.removeRange(token(1), clang::SourceLocation());
  rewriter.removeRange(token(3), token(1));
  EXPECT_FALSE(rewriter.intersectsRemovedRange(tokens(0, 4)));
  EXPECT_EQ(rewrittenText(), kText);
}

TEST_F(RangeRewriterTest, IntersectsWhereARangeSharesALocation) {
  EXPECT_FALSE(rewriter.intersectsRemovedRange(tokens(0, 4)));
  rewriter.removeRange(tokens(2, 3));
  EXPECT_TRUE(rewriter.intersectsRemovedRange(tokens(3, 4)));
  EXPECT_TRUE(rewriter.intersectsRemovedRange(tokens(0, 2)));
  EXPECT_TRUE(rewriter.intersectsRemovedRange(tokens(0, 4)));
  EXPECT_FALSE(rewriter.intersectsRemovedRange(tokens(0, 1)));
  EXPECT_FALSE(rewriter.intersectsRemovedRange(tokens(4, 4)));
}

// The marks 1 to 2 and 3 to 3 together hold tokens 1 to 3, but no single one does, so that query
// is false.
TEST_F(RangeRewriterTest, RangeIsRemovedOnlyWhenOneMarkCoversIt) {
  rewriter.removeRange(tokens(1, 2));
  rewriter.removeRange(tokens(3, 3));
  EXPECT_TRUE(rewriter.isRangeRemoved(tokens(1, 2)));
  EXPECT_TRUE(rewriter.isRangeRemoved(tokens(2, 2)));
  EXPECT_FALSE(rewriter.isRangeRemoved(tokens(1, 3)));
  EXPECT_FALSE(rewriter.isRangeRemoved(tokens(0, 1)));
}

TEST_F(RangeRewriterTest, AppliesOnce) {
  rewriter.removeRange(tokens(0, 0));
  EXPECT_EQ(rewrittenText(), " bb cc dd ee");
  try {
    rewriter.applyChanges();
    FAIL() << "a second applyChanges must throw";
  } catch (const std::logic_error &error) {
    EXPECT_STREQ(error.what(), "Rewriter changes have already been applied");
  }
}

TEST_F(RangeRewriterTest, NoBufferWhenNothingWasRemoved) {
  rewriter.applyChanges();
  EXPECT_EQ(rewriter.getRewriteBufferFor(sourceManager.getMainFileID()), nullptr);
}

} // namespace
} // namespace velmo::internal
