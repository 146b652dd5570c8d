// The `lang` command: puts the active problem into another language.
#pragma once

#include <string_view>

#include "velmo/import/feature_registry.h"

namespace velmo::config {
class Context;
}

namespace velmo::commands {

/// The scaffold step (import::switchLanguage) with the language as typed.
void langCommand(config::Context& context, std::string_view language,
                 import::FeatureTable features = import::featureRegistry());

}  // namespace velmo::commands
