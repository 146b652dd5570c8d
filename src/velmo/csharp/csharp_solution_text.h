// The class of a Topcoder problem's C# solution file: the problem's class with
// its one method, which returns the default value of its type until the user
// writes the solution into it.
#pragma once

#include <string>

#include "velmo/types/problem.h"

namespace velmo::csharp {

/// "public class <C>", "{", "    public <T> <m>(<parameters>)", "    {",
/// "        <T> result = default(<T>);", "        return result;", "    }", "}",
/// each followed by a line feed. The local is "result" unless a parameter
/// has that name, which it then leaves to the parameter.
std::string csharpSolutionClass(const types::TopcoderProblemDescriptor& descriptor);

}  // namespace velmo::csharp
