// What the optimizer's passes hand on to the later ones. The passes never
// call each other; each fills or reads these containers in a fixed order.
#pragma once

#include <map>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "clang/AST/Decl.h"

#include "support/source_location.h"

namespace velmo::internal {

struct OptimizerState {
  /// From a canonical declaration to the canonical declarations it uses.
  std::map<clang::Decl *, std::set<clang::Decl *>> uses;
  /// The roots: `main` and the declarations marked to keep, as met.
  std::set<clang::Decl *> declsToKeep;
  /// Main-file functions whose bodies the parser postponed, parsed before
  /// the other passes so that their uses count.
  std::vector<clang::FunctionDecl *> lateParsedFunctions;
  /// The written declarations by location and kind; the first one met wins.
  std::map<DeclKey, clang::Decl *> locationIndex;
};

/// Canonical declarations that the roots reach.
using UsedDecls = std::unordered_set<clang::Decl *>;
/// Declarations that the unused declaration remover took out.
using RemovedDecls = std::unordered_set<clang::Decl *>;

} // namespace velmo::internal
