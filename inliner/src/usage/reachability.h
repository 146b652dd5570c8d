// The reachability step: a declaration is used when a root reaches it along
// the uses graph.
#pragma once

#include "usage/optimizer_state.h"

namespace velmo::internal {

/// The canonical declarations of the roots and all that they reach.
UsedDecls findUsedDecls(const OptimizerState &state);

} // namespace velmo::internal
