// The features the tool knows, found by name, and the one way commands run
// their hooks.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "velmo/types/operations.h"

namespace velmo::config {
class Context;
}

namespace velmo::import {

struct FeatureEntry {
  /// Lower case.
  std::string_view name;
  types::Feature feature;
};

/// A list of features to look names up in: the program's own, or one a test builds.
using FeatureTable = std::span<const FeatureEntry>;

/// The program's features in lookup order: "codelite", whose projects are
/// decided by the language record of each problem's recorded language.
FeatureTable featureRegistry();

/// The feature whose name equals the request after simple Unicode
/// lower-casing; nothing is trimmed, so "" and "codelite " find nothing.
std::optional<types::Feature> findFeature(std::string_view name,
                                          FeatureTable table = featureRegistry());

/// One of the hooks a command runs (onProblemCodeCreated, onProblemCheckedOut,
/// onProblemRemoved).
using FeatureHook = types::ProblemAction types::Feature::*;

/// Runs the hook of every feature named in core.features, in the order of the
/// names (a name given twice runs twice); unknown names are skipped without a
/// message. The first failing hook ends the run with its error.
void runFeatureHooks(config::Context& context, FeatureHook hook, const std::string& problemId,
                     FeatureTable table = featureRegistry());

}  // namespace velmo::import
