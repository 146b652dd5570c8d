/*
 * Walks the raw tokens of the main file once and, with a stack of conditional blocks, decides for
 * each include-guarded stretch whether its comments go. run() groups tokens into items while
 * comments wait in waitingComments until the next item shows whose they are. take() hands them to
 * the innermost guard block, or to the one about to open, and notes whether the item's own tokens
 * are already removed. At the guard's `#endif`, finish() marks the collected comments if nothing
 * else was kept. The rewriter is both read and written, so removals marked after the walk cannot
 * influence it.
 */
#include "optimize/header_comment_remover.h"

#include <string>
#include <vector>

#include "clang/Lex/Lexer.h"
#include "clang/Lex/Token.h"

namespace velmo::internal {
namespace {

/// A conditional block of the main file; an include guard (`#ifndef X` at
/// once followed by `#define X`) stands for the text of one header.
struct Block {
  std::string guardName;
  // Set from a named `#ifndef` until the next item, which settles whether the block is a guard.
  bool guardPending = false;
  bool isGuard = false;
  /// The comments right above the guard's `#ifndef`.
  std::vector<clang::SourceRange> leadingComments;
  /// Comments of the header's own text.
  std::vector<clang::SourceRange> comments;
  /// False once a kept token of the header's own text is met.
  bool allRemoved = true;
};

/// One line of preprocessor directive, or one token of code.
struct Item {
  std::vector<clang::Token> tokens;
  std::string directive;
  std::string firstWord;
};

class HeaderCommentRemover {
public:
  HeaderCommentRemover(const clang::SourceManager &sourceManager,
                       const clang::LangOptions &langOptions,
                       RangeRewriter &rewriter)
      : sourceManager(sourceManager), langOptions(langOptions),
        rewriter(rewriter) {}

  void run() {
    const std::vector<clang::Token> tokens = lexMainFile();
    for (std::size_t i = 0; i < tokens.size();) {
      if (tokens[i].is(clang::tok::comment)) {
        waitingComments.push_back(tokens[i++]);
        continue;
      }
      Item item;
      // A `#` further along a line is ordinary code, not a directive.
      const bool isDirective =
          tokens[i].is(clang::tok::hash) && tokens[i].isAtStartOfLine();
      // The `#` is itself at the start of a line, so it is taken before the test. A comment on the
      // directive's line lands in the item, not in waitingComments.
      do
        item.tokens.push_back(tokens[i++]);
      while (isDirective && i < tokens.size() && !tokens[i].isAtStartOfLine());
      if (isDirective)
        describeDirective(item);
      take(item);
    }
  }

private:
  std::vector<clang::Token> lexMainFile() const {
    const clang::FileID file = sourceManager.getMainFileID();
    bool invalid = false;
    const llvm::StringRef text = sourceManager.getBufferData(file, &invalid);
    std::vector<clang::Token> tokens;
    // Without a readable buffer there are no tokens, and run() marks nothing.
    if (invalid)
      return tokens;
    clang::Lexer lexer(sourceManager.getLocForStartOfFile(file), langOptions,
                       text.begin(), text.begin(), text.end());
    lexer.SetCommentRetentionState(true);
    for (clang::Token token;;) {
      lexer.LexFromRawLexer(token);
      if (token.is(clang::tok::eof))
        return tokens;
      tokens.push_back(token);
    }
  }

  // Raw lexing does not single out keywords, so `if` arrives as a raw identifier like `define`.
  // Other tokens give an empty string: `#if 0` has the directive "if" and an empty firstWord.
  std::string spelling(const clang::Token &token) const {
    return token.is(clang::tok::raw_identifier) ? token.getRawIdentifier().str()
                                                : std::string();
  }

  void describeDirective(Item &item) const {
    std::vector<const clang::Token *> words;
    for (const clang::Token &token : item.tokens) {
      if (!token.is(clang::tok::comment) && !token.is(clang::tok::hash))
        words.push_back(&token);
    }
    if (!words.empty())
      item.directive = spelling(*words[0]);
    if (words.size() > 1)
      item.firstWord = spelling(*words[1]);
  }

  bool isRemoved(const clang::Token &token) const {
    return rewriter.isRangeRemoved(
        clang::SourceRange(token.getLocation(), token.getLocation()));
  }

  // Comments are skipped, so one left on a directive's line does not make the line count as kept.
  bool allRemoved(const Item &item) const {
    for (const clang::Token &token : item.tokens) {
      if (!token.is(clang::tok::comment) && !isRemoved(token))
        return false;
    }
    return true;
  }

  // The end is the last character, not one past it: a comment of 10 characters at offset 20 gives
  // 20 to 29.
  clang::SourceRange rangeOf(const clang::Token &comment) const {
    return {comment.getLocation(),
            comment.getLocation().getLocWithOffset(
                static_cast<int>(comment.getLength()) - 1)};
  }

  // The innermost confirmed guard, passing over plain and still pending blocks; null outside every
  // guard. The pointer goes stale once blocks grows or that block is popped.
  Block *owner() {
    for (auto block = blocks.rbegin(); block != blocks.rend(); ++block) {
      if (block->isGuard)
        return &*block;
    }
    return nullptr;
  }

  void giveComments(std::vector<clang::Token> comments) {
    Block *header = owner();
    // Comments outside every guard are dropped from the books here and so stay in the text.
    if (header == nullptr)
      return;
    for (const clang::Token &comment : comments)
      header->comments.push_back(rangeOf(comment));
  }

  /// Blocks whose `#ifndef` was not followed by its `#define` are plain
  /// blocks: their opening line and the comments above it belong to the
  /// header around them.
  void settlePendingGuard(const Item &item) {
    if (blocks.empty() || !blocks.back().guardPending)
      return;
    Block &block = blocks.back();
    block.guardPending = false;
    // Comments are not items, so one between `#ifndef X` and `#define X` does not stop the block
    // from being a guard.
    if (item.directive == "define" && item.firstWord == block.guardName) {
      block.isGuard = true;
      return;
    }
    // The block is no guard, so owner() passes over it and finds the header around it.
    if (Block *header = owner()) {
      header->comments.insert(header->comments.end(),
                              block.leadingComments.begin(),
                              block.leadingComments.end());
      header->allRemoved = header->allRemoved && pendingOpeningRemoved;
    }
    block.leadingComments.clear();
  }

  /// Splits the waiting comments: the run right above `#ifndef` (each at the
  /// start of a line, no blank line inside the run) opens the header.
  std::vector<clang::Token> takeLeadingRun() {
    // Works backwards from the newest comment. With A, a blank line, then B and C before the
    // `#ifndef`, first goes from 3 to 1: B and C form the run and A keeps waiting for the
    // surrounding header. A blank line between C and the `#ifndef` is not looked at.
    std::size_t first = waitingComments.size();
    while (first > 0) {
      const clang::Token &comment = waitingComments[first - 1];
      if (!comment.isAtStartOfLine())
        break;
      if (first < waitingComments.size() &&
          blankLineBetween(comment, waitingComments[first]))
        break;
      --first;
    }
    std::vector<clang::Token> run(waitingComments.begin() + first,
                                  waitingComments.end());
    waitingComments.resize(first);
    return run;
  }

  bool blankLineBetween(const clang::Token &earlier,
                        const clang::Token &later) const {
    const clang::FileID file = sourceManager.getMainFileID();
    const llvm::StringRef text = sourceManager.getBufferData(file);
    const unsigned begin = sourceManager.getFileOffset(earlier.getLocation()) +
                           earlier.getLength();
    const unsigned end = sourceManager.getFileOffset(later.getLocation());
    // One newline means neighbouring lines; two mean an empty or blank line between them.
    return text.slice(begin, end).count('\n') > 1;
  }

  // Each path leaves waitingComments empty, so comments that wait together have no code between
  // them.
  void take(const Item &item) {
    settlePendingGuard(item);
    if (item.directive == "ifndef" || item.directive == "ifdef" ||
        item.directive == "if") {
      Block block;
      if (item.directive == "ifndef" && !item.firstWord.empty()) {
        block.guardName = item.firstWord;
        block.guardPending = true;
        for (const clang::Token &comment : takeLeadingRun())
          block.leadingComments.push_back(rangeOf(comment));
        // Whether this line counts for the surrounding header is known only at the next item, so
        // the answer is stored until then.
        pendingOpeningRemoved = allRemoved(item);
        // Must come before the push below, while owner() still means the surrounding header.
        giveComments(std::move(waitingComments));
      } else {
        giveComments(std::move(waitingComments));
        noteCode(item);
      }
      waitingComments.clear();
      blocks.push_back(std::move(block));
      return;
    }
    if (item.directive == "endif" && !blocks.empty()) {
      // Done before the pop, so comments at the end of a guarded header still go to that header.
      giveComments(std::move(waitingComments));
      waitingComments.clear();
      Block block = std::move(blocks.back());
      blocks.pop_back();
      // A guard's `#endif` is not noted anywhere, so an inner header's kept lines do not hold back
      // the comments of the outer one. The `#endif` of a plain block counts as code of the header
      // around it.
      if (block.isGuard)
        finish(block);
      else
        noteCode(item);
      return;
    }
    // The guard's own `#define` is not noted as code: a header with only its guard lines kept
    // still loses its comments.
    if (item.directive == "define" && !blocks.empty() &&
        blocks.back().isGuard && item.firstWord == blocks.back().guardName) {
      giveComments(std::move(waitingComments));
      waitingComments.clear();
      return;
    }
    // Returning without noteCode means that a kept include alone does not save the header's other
    // comments.
    if (item.directive == "include" && !allRemoved(item)) {
      // Kept with the line they describe.
      waitingComments.clear();
      return;
    }
    giveComments(std::move(waitingComments));
    waitingComments.clear();
    noteCode(item);
  }

  void noteCode(const Item &item) {
    // Once false this stays false, and the rewriter is not asked about later items.
    if (Block *header = owner())
      header->allRemoved = header->allRemoved && allRemoved(item);
  }

  void finish(const Block &header) {
    if (!header.allRemoved)
      return;
    for (const clang::SourceRange &comment : header.leadingComments)
      rewriter.removeRange(comment);
    for (const clang::SourceRange &comment : header.comments)
      rewriter.removeRange(comment);
  }

  const clang::SourceManager &sourceManager;
  const clang::LangOptions &langOptions;
  RangeRewriter &rewriter;
  std::vector<Block> blocks;
  std::vector<clang::Token> waitingComments;
  // One value is enough, since the item after an `#ifndef` settles it before another block can
  // become pending.
  bool pendingOpeningRemoved = true;
};

} // namespace

void removeCommentsOfRemovedHeaders(const clang::SourceManager &sourceManager,
                                    const clang::LangOptions &langOptions,
                                    RangeRewriter &rewriter) {
  HeaderCommentRemover(sourceManager, langOptions, rewriter).run();
}

} // namespace velmo::internal
