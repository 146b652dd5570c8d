#include "velmo/import/feature_registry.h"

#include <vector>

#include "velmo/codelite/codelite_feature.h"
#include "velmo/config/workspace_config.h"
#include "velmo/import/language_registry.h"
#include "velmo/types/unicode.h"

namespace velmo::import {
namespace {

/// The language record decides, whichever of its names the problem recorded.
types::CodeliteProjects codeliteProjectsOf(std::string_view language) {
  const std::optional<LanguageEntry> entry = findLanguage(language);
  return entry ? entry->language.codeliteProjects : types::CodeliteProjects::None;
}

void generateCodeliteProjects(config::Context& context, const std::string& problemId) {
  codelite::generateCodeliteProjects(context, problemId, codeliteProjectsOf);
}

types::Feature codeliteFeature() {
  return {types::noProblemHook, generateCodeliteProjects, generateCodeliteProjects,
          codelite::regenerateCodeliteWorkspace};
}

}  // namespace

FeatureTable featureRegistry() {
  static const FeatureEntry features[] = {
      {"codelite", codeliteFeature()},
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
