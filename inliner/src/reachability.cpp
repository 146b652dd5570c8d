/*
 * Collects the declarations reachable from state.declsToKeep along the edges of state.uses, using
 * an explicit stack so that long chains need no recursion.
 */
#include "reachability.h"

#include <vector>

namespace velmo::internal {

UsedDecls findUsedDecls(const OptimizerState &state) {
  UsedDecls used;
  std::vector<clang::Decl *> pending;
  for (clang::Decl *root : state.declsToKeep)
    pending.push_back(root->getCanonicalDecl());
  while (!pending.empty()) {
    clang::Decl *decl = pending.back();
    pending.pop_back();
    // A declaration can be queued twice before its first visit; only the first insert expands it,
    // which also ends cycles.
    if (!used.insert(decl).second)
      continue;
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
