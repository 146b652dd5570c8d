/*
 * Indexes written declarations by getDeclKey in the shared state, and finds the one whose key
 * equals that of a given declaration, if present.
 */
#include "usage/decl_location_indexer.h"

namespace velmo::internal {

bool DeclLocationIndexer::VisitDecl(clang::Decl *decl) {
  state.locationIndex.emplace(getDeclKey(decl), decl);
  return true;
}

clang::Decl *findIndexedDecl(const OptimizerState &state,
                             const clang::Decl *decl) {
  auto found = state.locationIndex.find(getDeclKey(decl));
  return found == state.locationIndex.end() ? nullptr : found->second;
}

} // namespace velmo::internal
