// Where the attribute specifiers written before a declaration begin. clang
// puts `[[...]]` and `alignas(...)` outside a declaration's source range (and
// does not record attributes it does not know), so the text is read instead.
#pragma once

#include <unordered_map>

#include "clang/Basic/LangOptions.h"
#include "clang/Basic/SourceLocation.h"

namespace clang {
class Decl;
class SourceManager;
} // namespace clang

namespace velmo::internal {

/// The attribute-specifier sequences of the main file, found by one raw lex
/// of its text on first use.
class LeadingAttributes {
public:
  LeadingAttributes(const clang::SourceManager &sourceManager,
                    const clang::LangOptions &langOptions)
      : sourceManager(sourceManager), langOptions(langOptions) {}

  /// The first character of the sequence of `[[...]]`, `alignas(...)`,
  /// `__attribute__((...))` and `__declspec(...)` specifiers that ends right
  /// before the token at `begin` (comments and white space may stand
  /// between, a preprocessor directive may not); `begin` itself when there
  /// is none or it is not a main-file location.
  clang::SourceLocation extend(clang::SourceLocation begin);

  /// As extend(begin), and also over an invocation of a macro that wrote
  /// one of the declaration's attributes (`NODISCARD int f();`) and ends
  /// right before what came so far.
  clang::SourceLocation extend(clang::SourceLocation begin,
                               const clang::Decl &decl);

private:
  void index();

  const clang::SourceManager &sourceManager;
  clang::LangOptions langOptions;
  bool indexed = false;
  /// File offset of the token after a specifier -> offset of the first
  /// specifier of its sequence.
  std::unordered_map<unsigned, unsigned> sequenceStarts;
};

} // namespace velmo::internal
