// How names taken from a problem are spelled in generated C#: keywords are
// escaped, and names the generated code declares step aside for the problem's.
#pragma once

#include <set>
#include <string>
#include <string_view>

namespace velmo::csharp {

/// The name as a C# identifier: "@" and the name for a word the compiler
/// reserves ("in", "out", "string", "await"), otherwise the name unchanged.
std::string csharpIdentifier(std::string_view name);

/// The name, followed by as many "_" as it takes to be none of the taken names.
std::string freshName(std::string name, const std::set<std::string, std::less<>>& taken);

}  // namespace velmo::csharp
