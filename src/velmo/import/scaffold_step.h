// The scaffold step: puts the active problem into a language. The `lang`
// command, `checkout --lang` and every new problem run it.
#pragma once

#include <string_view>

#include "velmo/import/feature_registry.h"

namespace velmo::config {
class Context;
}

namespace velmo::import {

/// Looks the language up ("Unknown or unsupported language: <name as typed>",
/// before the lock is touched), then under the workspace lock: writes the
/// language's scaffold for the active problem, records the language's
/// canonical name as problem.language in its state file ("No such problem"
/// when the problem's .velmoproblem folder is missing) and runs the features'
/// onProblemCodeCreated hooks.
void switchLanguage(config::Context& context, std::string_view name,
                    FeatureTable features = featureRegistry());

}  // namespace velmo::import
