/*
 * Collects removals as location ranges and turns them into text edits in one step. Two ordered
 * maps hold them: removedRanges leads from the start of a first token to the start of a last
 * token, both included, and is kept free of overlaps; insertedRanges leads from a first byte to
 * the byte past the end. The queries use upper_bound to find the one neighbour that can matter.
 * applyChanges converts both maps to byte offsets per file before it edits.
 */
#include "optimize/range_rewriter.h"

#include <iterator>
#include <stdexcept>
#include <vector>

#include "optimize/emptied_lines.h"

namespace velmo::internal {

RangeRewriter::RangeRewriter(clang::SourceManager &sourceManager,
                             const clang::LangOptions &langOptions)
    : sourceManager(sourceManager), rewriter(sourceManager, langOptions),
      isBefore(sourceManager),
      removedRanges(SourceLocationComparator(sourceManager)),
      insertedRanges(SourceLocationComparator(sourceManager)) {}

void RangeRewriter::removeInsertedText(clang::SourceLocation begin,
                                       unsigned length) {
  if (begin.isInvalid() || begin.isMacroID() || length == 0)
    return;
  insertedRanges.emplace(begin, begin.getLocWithOffset(length));
}

bool RangeRewriter::isInsideInsertedText(
    const clang::SourceRange &range) const {
  auto next = insertedRanges.upper_bound(range.getBegin());
  if (next == insertedRanges.begin())
    return false;
  // Strict because the stored end lies past the text: with inserted bytes 100 to 119 the end is
  // 120, so a token at 119 is inside and one at 120 is not.
  return isBefore(range.getEnd(), std::prev(next)->second);
}

bool RangeRewriter::intersectsInsertedText(
    const clang::SourceRange &range) const {
  auto next = insertedRanges.upper_bound(range.getEnd());
  if (next == insertedRanges.begin())
    return false;
  return isBefore(range.getBegin(), std::prev(next)->second);
}

void RangeRewriter::removeRange(const clang::SourceRange &range) {
  removeRange(range.getBegin(), range.getEnd());
}

void RangeRewriter::removeRange(clang::SourceLocation begin,
                                clang::SourceLocation end) {
  // Text inside a macro expansion or spanning files has no single place in
  // one buffer; such a mark could only remove the wrong characters.
  if (begin.isInvalid() || end.isInvalid() || begin.isMacroID() ||
      end.isMacroID())
    return;
  if (sourceManager.getFileID(begin) != sourceManager.getFileID(end) ||
      isBefore(end, begin))
    return;

  auto next = removedRanges.upper_bound(begin);
  RangeMap::iterator current;
  // The last mark that starts at or before `begin` is extended if it reaches `begin`. With 10 to
  // 20 marked, adding 15 to 30 makes it 10 to 30, whereas 21 to 30 gets its own entry.
  if (next != removedRanges.begin() &&
      !isBefore(std::prev(next)->second, begin)) {
    current = std::prev(next);
    if (!isBefore(current->second, end))
      return;
    current->second = end;
  } else {
    current = removedRanges.emplace_hint(next, begin, end);
  }

  auto stop = removedRanges.upper_bound(current->second);
  auto firstAbsorbed = std::next(current);
  if (firstAbsorbed == stop)
    return;
  // Marks that start within the grown range are absorbed, and the last of them may reach further:
  // with 25 to 40 also marked, 10 to 30 becomes 10 to 40. One pass is enough, because the marks
  // were disjoint and the next one starts after 40.
  const clang::SourceLocation lastEnd = std::prev(stop)->second;
  if (isBefore(current->second, lastEnd))
    current->second = lastEnd;
  removedRanges.erase(firstAbsorbed, stop);
}

RangeRewriter::RangeMap::const_iterator
RangeRewriter::findRangeHolding(clang::SourceLocation location) const {
  auto next = removedRanges.upper_bound(location);
  if (next == removedRanges.begin())
    return removedRanges.end();
  auto candidate = std::prev(next);
  if (isBefore(candidate->second, location))
    return removedRanges.end();
  return candidate;
}

bool RangeRewriter::intersectsRemovedRange(
    const clang::SourceRange &range) const {
  if (intersectsInsertedText(range))
    return true;
  auto next = removedRanges.upper_bound(range.getEnd());
  if (next == removedRanges.begin())
    return false;
  return !isBefore(std::prev(next)->second, range.getBegin());
}

// One range must cover it all: marks 10 to 20 and 21 to 30 do not make 10 to 30 count as removed,
// nor does a mark next to inserted text.
bool RangeRewriter::isRangeRemoved(const clang::SourceRange &range) const {
  if (isInsideInsertedText(range))
    return true;
  auto holder = findRangeHolding(range.getBegin());
  return holder != removedRanges.end() &&
         !isBefore(holder->second, range.getEnd());
}

void RangeRewriter::applyChanges() {
  if (changesApplied)
    throw std::logic_error("Rewriter changes have already been applied");
  changesApplied = true;
  const clang::Rewriter::RewriteOptions options;
  std::map<clang::FileID, std::vector<CharRange>> removalsByFile;
  std::map<clang::FileID, std::vector<CharRange>> insertedByFile;
  for (const auto &[begin, end] : removedRanges) {
    // The stored end is where the last token starts, so the size must include that token's length.
    // Sizes are taken before the first RemoveText, since getRangeSize also counts edits already
    // made.
    const int size =
        rewriter.getRangeSize(clang::SourceRange(begin, end), options);
    if (size < 0)
      continue;
    const auto [file, offset] = sourceManager.getDecomposedLoc(begin);
    removalsByFile[file].emplace_back(offset,
                                      offset + static_cast<unsigned>(size));
  }
  for (const auto &[begin, end] : insertedRanges) {
    const auto [file, offset] = sourceManager.getDecomposedLoc(begin);
    insertedByFile[file].emplace_back(offset, sourceManager.getFileOffset(end));
    // Creates an empty entry, so that a file with inserted text but no marks is still visited
    // below.
    removalsByFile[file];
  }
  for (const auto &[file, removals] : removalsByFile) {
    bool invalid = false;
    const llvm::StringRef text = sourceManager.getBufferData(file, &invalid);
    if (invalid)
      continue;
    const clang::SourceLocation start =
        sourceManager.getLocForStartOfFile(file);
    auto inserted = insertedByFile.find(file);
    // The offsets refer to the original text; clang's rewriter maps them to the edited buffer, so
    // one deletion does not shift the next.
    for (const auto &[first, last] : withEmptiedLinesBeside(
             text, removals,
             inserted == insertedByFile.end() ? std::vector<CharRange>{}
                                              : inserted->second))
      rewriter.RemoveText(start.getLocWithOffset(static_cast<int>(first)),
                          static_cast<unsigned>(last - first), options);
  }
}

const clang::RewriteBuffer *
RangeRewriter::getRewriteBufferFor(clang::FileID file) const {
  return rewriter.getRewriteBufferFor(file);
}

} // namespace velmo::internal
