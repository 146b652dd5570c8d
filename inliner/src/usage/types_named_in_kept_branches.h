// The classes, class templates and aliases of the program that a branch the
// parse skipped names. The parse resolved no member access of that branch,
// so such a type stays whole for the judge that compiles it.
#pragma once

#include "clang/Basic/SourceManager.h"

#include "usage/optimizer_state.h"

namespace velmo::internal {

/// Makes roots of every written member of each root whose name a skipped
/// kept branch uses (`state.namesInKeptBranches`) and that is a class, a
/// class template or an alias, and keeps whole in turn its member types, its
/// bases, the explicit and partial specializations of a template and the
/// program's types that an alias stands for. Call after the usage graph is
/// built.
void keepTypesNamedInKeptBranches(const clang::SourceManager &sourceManager,
                                  OptimizerState &state);

} // namespace velmo::internal
