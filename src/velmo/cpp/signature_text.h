// The small text builders that every generated C++ source shares: type names,
// parameter and argument lists, and lines ended by one line feed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "velmo/types/problem.h"
#include "velmo/util/join_text.h"

namespace velmo::cpp {

/// "int", "long long", "double" or "string", wrapped in one "vector<...>" per
/// dimension; outer levels close with " >" so the text never holds ">>".
std::string cppTypeName(types::TopcoderType type, std::int64_t dimension);

/// The value's type name, one blank and its name: "vector<int> counts".
std::string cppParameterDecl(const types::TopcoderValue& value);

/// The items joined by ", ".
std::string commaSeparated(const std::vector<std::string>& items);

/// The declarations of the values joined by ", ": "string s, string t".
std::string cppParameterList(const std::vector<types::TopcoderValue>& values);

/// The names of the values joined by ", ": "s, t".
std::string cppArgumentList(const std::vector<types::TopcoderValue>& values);

// Lines of generated text, shared with the other languages.
using util::joinLines;
using util::terminatedLine;

}  // namespace velmo::cpp
