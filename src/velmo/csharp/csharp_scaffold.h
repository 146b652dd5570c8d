// The C# scaffold of a problem: the sources a user starts with, each written
// only where no file exists yet, so the user's edits survive every later run.
#pragma once

#include <string>

#include "velmo/types/problem.h"

namespace velmo::config {
class Context;
}

namespace velmo::csharp {

/// Writes what is missing of main.cs (stream problems only), <id>.cs and
/// <id>_test.cs, in this order. A template is fetched only for a file about to
/// be written; a directory at a file's path counts as missing, so the write
/// then fails with util::IoError.
void generateCSharpScaffold(config::Context& context, const std::string& problemId);

/// Writes <id>_test.cs (the test template, then the generated VelmoTester
/// class of the type) unless a file is there.
void writeCSharpTestFile(config::Context& context, const std::string& problemId,
                         const types::ProblemType& type);

}  // namespace velmo::csharp
