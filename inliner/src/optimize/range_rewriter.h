// The one collector of text removals of an optimizer run: passes mark token
// ranges, overlapping marks merge, and every mark is removed at once at the
// end, so no pass ever sees text shifted by another. Lines that only removals
// emptied go with them.
#pragma once

#include <map>

#include "clang/Basic/LangOptions.h"
#include "clang/Basic/SourceLocation.h"
#include "clang/Basic/SourceManager.h"
#include "clang/Rewrite/Core/Rewriter.h"

#include "support/source_location.h"

namespace velmo::internal {

class RangeRewriter {
public:
  RangeRewriter(clang::SourceManager &sourceManager,
                const clang::LangOptions &langOptions);

  /// Marks the token range from the first character of the token at `begin`
  /// through the last character of the token at `end`. Ranges that share a
  /// location with a marked range merge with it. A range that is not a valid
  /// file range within one file (an invalid end, a macro location, ends in
  /// two files, an end before the begin) cannot be removed and is ignored.
  void removeRange(clang::SourceLocation begin, clang::SourceLocation end);
  void removeRange(const clang::SourceRange &range);

  /// Marks `length` bytes from `begin` that the builder itself inserted into
  /// the file (its line markers). They are removed with the other marks, and
  /// for the queries below they count as removed text.
  void removeInsertedText(clang::SourceLocation begin, unsigned length);

  /// True when the range shares a location with a marked range.
  bool intersectsRemovedRange(const clang::SourceRange &range) const;

  /// True when the whole range lies inside one marked range.
  bool isRangeRemoved(const clang::SourceRange &range) const;

  /// Removes every marked range from the file texts, and each line that the
  /// removals left holding only blanks (with its line break); callable once.
  /// Throws std::logic_error on a second call.
  void applyChanges();

  /// The rewritten text of a file, or null when nothing was removed from it.
  const clang::RewriteBuffer *getRewriteBufferFor(clang::FileID file) const;

private:
  using RangeMap = std::map<clang::SourceLocation, clang::SourceLocation,
                            SourceLocationComparator>;

  /// The marked range holding `location`, or the end of the map.
  RangeMap::const_iterator
  findRangeHolding(clang::SourceLocation location) const;
  /// True when the token range lies inside one inserted text.
  bool isInsideInsertedText(const clang::SourceRange &range) const;
  bool intersectsInsertedText(const clang::SourceRange &range) const;

  clang::SourceManager &sourceManager;
  clang::Rewriter rewriter;
  SourceLocationComparator isBefore;
  RangeMap removedRanges;
  /// Inserted text: first byte to the byte just past it.
  RangeMap insertedRanges;
  bool changesApplied = false;
};

} // namespace velmo::internal
