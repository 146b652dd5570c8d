// The programming languages the tool knows, found by any of their names.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "velmo/types/operations.h"

namespace velmo::import {

struct LanguageEntry {
  /// Lower case; the first is the canonical name that `lang` records.
  std::vector<std::string_view> names;
  types::ProgrammingLanguage language;
};

/// The entries in lookup order.
const std::vector<LanguageEntry>& programmingLanguages();

/// The first entry one of whose names equals the request after simple Unicode
/// lower-casing; nothing is trimmed.
std::optional<LanguageEntry> findLanguage(std::string_view name);

}  // namespace velmo::import
