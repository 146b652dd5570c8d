// Under -fdelayed-template-parsing the parser keeps the tokens of template
// bodies that nothing instantiated. This step parses the main file's ones
// before any pass walks the tree, so that what those bodies name counts.
#pragma once

#include "clang/Sema/Sema.h"

#include "usage/optimizer_state.h"

namespace velmo::internal {

/// Parses every postponed main-file body with diagnostics switched off,
/// instantiates what the new bodies need, and lists the functions in
/// `state.lateParsedFunctions`.
void parseLateParsedFunctions(clang::Sema &sema, OptimizerState &state);

} // namespace velmo::internal
