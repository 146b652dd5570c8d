// How generated C# keeps its own names apart from the problem's. The
// problem's names are written as they are: the signature's rules refuse the
// keywords of both languages before any code is generated.
#pragma once

#include <set>
#include <string>

namespace velmo::csharp {

/// The name, followed by as many "_" as it takes to be none of the taken names.
std::string freshName(std::string name, const std::set<std::string, std::less<>>& taken);

}  // namespace velmo::csharp
