#include "velmo/import/feature_registry.h"

#include <vector>

#include "velmo/config/workspace_config.h"
#include "velmo/types/unicode.h"

namespace velmo::import {
namespace {

types::Feature codeliteStandIn() {
  return {types::noProblemHook, types::noProblemHook, types::noProblemHook,
          types::noProblemHook};
}

}  // namespace

FeatureTable featureRegistry() {
  static const FeatureEntry features[] = {
      {"codelite", codeliteStandIn()},
  };
  return features;
}

std::optional<types::Feature> findFeature(std::string_view name, FeatureTable table) {
  const std::string request = types::toLowerSimple(name);
  for (const FeatureEntry& entry : table) {
    if (entry.name == request) return entry.feature;
  }
  return std::nullopt;
}

void runFeatureHooks(config::Context& context, FeatureHook hook, const std::string& problemId,
                     FeatureTable table) {
  // All names are looked up before the first hook runs, so a hook that edits
  // core.features does not change which hooks this run calls.
  std::vector<types::Feature> enabled;
  for (const std::string& name : config::getFeatures(context)) {
    if (auto feature = findFeature(name, table)) enabled.push_back(std::move(*feature));
  }
  for (const types::Feature& feature : enabled) (feature.*hook)(context, problemId);
}

}  // namespace velmo::import
