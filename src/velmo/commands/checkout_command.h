// The `checkout` command: makes an existing problem the active one.
#pragma once

#include <optional>
#include <string>

#include "velmo/import/feature_registry.h"

namespace velmo::config {
class Context;
}

namespace velmo::commands {

/// An empty argument does nothing. Otherwise the argument without its outer
/// "/" and "\" must name a problem ("Problem <id> doesn't exist"). When it is
/// the active problem already, prints "<id>: already checked out" and, with a
/// language, runs the scaffold step for it. Else, under the workspace lock,
/// sets it active, prints "Checked out problem <id>", runs the features'
/// onProblemCheckedOut hooks, runs the scaffold step for the language if one
/// is given, and writes the state file before the lock is released.
void checkoutProblem(config::Context& context, const std::string& argument,
                     const std::optional<std::string>& language,
                     import::FeatureTable features = import::featureRegistry());

}  // namespace velmo::commands
