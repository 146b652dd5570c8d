// What the skipped branches of kept blocks can reach, made used. The judge
// compiles such a branch where the parse did not, so what it may name stays:
// the declarations its names can find from where it stands, the types it
// names kept whole, the namespaces it opens with all their members, the
// literal operators of its literals, the names its pastes can form, and
// the operators, conversions and converting constructors of every type
// those reach, which its expressions may call without naming them.
#pragma once

#include <vector>

#include "clang/AST/ASTContext.h"

#include "usage/names_in_kept_branches.h"
#include "usage/optimizer_state.h"

namespace velmo::internal {

/// A branch outside any declaration adds roots; one inside a declaration
/// that the remover takes out when unused adds uses of that declaration, so
/// that what it reaches stays only with it. Call after the usage graph is
/// built and the written declarations are indexed.
void keepWhatKeptBranchesReach(clang::ASTContext &context,
                               const std::vector<KeptBranch> &branches,
                               OptimizerState &state);

} // namespace velmo::internal
