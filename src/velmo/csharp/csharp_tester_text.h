// The generated part of the C# test program: the partial class VelmoTester
// that tells the template's runner whether the problem is a Topcoder one, and
// for a Topcoder problem reads the parameters, calls the solution's method and
// writes its result.
#pragma once

#include <string>
#include <vector>

#include "velmo/types/problem.h"

namespace velmo::csharp {

/// The class text: for a stream problem ten fixed lines with empty
/// TopcoderSolve and ReadIfTopcoderProblem; for a Topcoder problem the
/// methods that read, solve and write through the serializers of the
/// template, and one static field per parameter and for "result".
std::string csharpTesterClass(const types::ProblemType& type);

/// "        result = new <class>().<method>(<fields>);" and a line feed.
std::string solveCallLine(const types::TopcoderProblemDescriptor& descriptor);

/// The parameters as the harness holds them in its static fields: named after
/// the parameters, except that a parameter named like a member or a local of
/// the harness ("result", "input", "reader", "CustomCheck", ...) gets that
/// name followed by "_" (more if that is taken too), so it clashes with nothing.
std::vector<types::TopcoderValue> harnessFields(
    const std::vector<types::TopcoderValue>& parameters);

}  // namespace velmo::csharp
