/*
 * Resolves a language name by scanning one table, built on the first call and shared afterwards.
 * Only the request is lower-cased, so a table name containing capitals could never be found.
 */
#include "velmo/import/language_registry.h"

#include <algorithm>
#include <string>

#include "velmo/cpp/cpp_languages.h"
#include "velmo/csharp/csharp_language.h"
#include "velmo/types/unicode.h"

namespace velmo::import {

const std::vector<LanguageEntry>& programmingLanguages() {
  static const std::vector<LanguageEntry> languages = {
      {{"simplec++", "simplecpp"}, cpp::cppSimpleLanguage()},
      {{"c++", "cpp"}, cpp::cppLanguage()},
      {{"c#", "csharp", "cs"}, csharp::csharpLanguage()},
  };
  return languages;
}

std::optional<LanguageEntry> findLanguage(std::string_view name) {
  const std::string request = types::toLowerSimple(name);
  // "CSharp" becomes "csharp", the second name of the third entry, and returns that whole entry.
  for (const LanguageEntry& entry : programmingLanguages()) {
    if (std::find(entry.names.begin(), entry.names.end(), request) != entry.names.end())
      return entry;
  }
  return std::nullopt;
}

}  // namespace velmo::import
