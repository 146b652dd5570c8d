#include "preamble/late_header_check.h"

#include <algorithm>

#include "clang/AST/ASTContext.h"
#include "clang/AST/DeclCXX.h"
#include "clang/AST/DeclTemplate.h"

namespace velmo::internal {
namespace {

bool isOutOfSight(const clang::Decl *decl,
                  const std::unordered_set<std::string_view> &spelled);

bool allOutOfSight(const clang::DeclContext *context,
                   const std::unordered_set<std::string_view> &spelled) {
  for (const clang::Decl *member : context->decls()) {
    if (!isOutOfSight(member, spelled))
      return false;
  }
  return true;
}

bool isOutOfSight(const clang::Decl *decl,
                  const std::unordered_set<std::string_view> &spelled) {
  if (decl->isImplicit() ||
      llvm::isa<clang::EmptyDecl, clang::StaticAssertDecl>(decl))
    return true;
  // What an unnamed namespace or a linkage block holds is declared around
  // it.
  if (const auto *block = llvm::dyn_cast<clang::NamespaceDecl>(decl);
      block != nullptr && (block->isAnonymousNamespace() || block->isInline()))
    return allOutOfSight(block, spelled);
  if (const auto *linkage = llvm::dyn_cast<clang::LinkageSpecDecl>(decl))
    return allOutOfSight(linkage, spelled);
  // A using-directive changes what every later name finds.
  if (llvm::isa<clang::UsingDirectiveDecl>(decl))
    return false;
  const auto *named = llvm::dyn_cast<clang::NamedDecl>(decl);
  if (named == nullptr)
    return false;
  const clang::IdentifierInfo *name = named->getIdentifier();
  // Operators and other names without a word can be found by any call.
  if (name == nullptr)
    return false;
  // A namespace of the program's own hides all it holds.
  return spelled.count(name->getName()) == 0;
}

} // namespace

bool areOutOfTheHeadersSight(
    const std::vector<clang::Decl *> &topLevel,
    const clang::SourceManager &sourceManager, clang::SourceLocation limit,
    const std::unordered_set<std::string_view> &spelled) {
  const clang::FileID mainFile = sourceManager.getMainFileID();
  const unsigned limitOffset = sourceManager.getFileOffset(limit);
  for (const clang::Decl *decl : topLevel) {
    if (decl->isImplicit())
      continue;
    const clang::SourceLocation begin =
        sourceManager.getExpansionLoc(decl->getBeginLoc());
    if (begin.isInvalid() || sourceManager.getFileID(begin) != mainFile ||
        sourceManager.getFileOffset(begin) >= limitOffset)
      continue;
    const clang::SourceLocation end =
        sourceManager.getExpansionLoc(decl->getEndLoc());
    if (end.isInvalid() || sourceManager.getFileID(end) != mainFile ||
        sourceManager.getFileOffset(end) >= limitOffset ||
        !isOutOfSight(decl, spelled))
      return false;
  }
  return true;
}

void LateHeaderIncludeWatcher::InclusionDirective(
    clang::SourceLocation hashLocation, const clang::Token &,
    llvm::StringRef fileName, bool isAngled, clang::CharSourceRange,
    clang::OptionalFileEntryRef, llvm::StringRef, llvm::StringRef,
    const clang::Module *, clang::SrcMgr::CharacteristicKind) {
  if (!isAngled || !hashLocation.isFileID() ||
      sourceManager.getFileID(hashLocation) != sourceManager.getMainFileID())
    return;
  if (std::find(headers.begin(), headers.end(), fileName) != headers.end())
    found.emplace(fileName.str(), hashLocation);
}

// What came precompiled is the system headers' own text, which no pass
// changes and whose code cannot name the program's; walking it would only
// read it all back.
std::vector<clang::Decl *> declsOfThisParse(clang::ASTContext &context) {
  std::vector<clang::Decl *> parsed;
  for (clang::Decl *decl : context.getTranslationUnitDecl()->noload_decls()) {
    if (!decl->isFromASTFile())
      parsed.push_back(decl);
  }
  return parsed;
}

bool lateHeadersWereOutOfSight(
    const std::vector<std::string> &lateHeaders,
    const std::unordered_set<std::string_view> &spelled,
    const LateHeaderIncludes &includes,
    const std::vector<clang::Decl *> &parsed,
    const clang::SourceManager &sourceManager) {
  if (lateHeaders.empty())
    return true;
  clang::SourceLocation last;
  for (const std::string &header : lateHeaders) {
    const auto found = includes.find(header);
    // A header the main file does not include itself cannot be checked.
    if (found == includes.end())
      return false;
    if (last.isInvalid() ||
        sourceManager.isBeforeInTranslationUnit(last, found->second))
      last = found->second;
  }
  return areOutOfTheHeadersSight(parsed, sourceManager, last, spelled);
}

} // namespace velmo::internal
