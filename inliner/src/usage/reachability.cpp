#include "usage/reachability.h"

#include <vector>

#include "clang/AST/DeclBase.h"

namespace velmo::internal {
namespace {

/// Queues the namespaces around a used declaration. A name the program
/// reaches through `using namespace` needs that namespace as much as a
/// qualified name does, whatever the kind of reference, and the walks cannot
/// give it an edge of its own: a declaration that came precompiled is never
/// walked.
void queueEnclosingNamespaces(const clang::Decl *decl,
                              std::vector<clang::Decl *> &pending) {
  for (const clang::DeclContext *context = decl->getDeclContext();
       context != nullptr; context = context->getParent()) {
    if (const auto *ns = llvm::dyn_cast<clang::NamespaceDecl>(context))
      pending.push_back(
          const_cast<clang::NamespaceDecl *>(ns)->getCanonicalDecl());
  }
}

} // namespace

UsedDecls findUsedDecls(const OptimizerState &state) {
  UsedDecls used;
  std::vector<clang::Decl *> pending;
  for (clang::Decl *root : state.declsToKeep)
    pending.push_back(root->getCanonicalDecl());
  while (!pending.empty()) {
    clang::Decl *decl = pending.back();
    pending.pop_back();
    if (!used.insert(decl).second)
      continue;
    queueEnclosingNamespaces(decl, pending);
    auto edges = state.uses.find(decl);
    if (edges == state.uses.end())
      continue;
    for (clang::Decl *target : edges->second) {
      if (used.count(target) == 0)
        pending.push_back(target);
    }
  }
  return used;
}

} // namespace velmo::internal
