// The scaffold both C++ languages share: the sources a user starts a problem
// with, each written only where no file exists yet.
#pragma once

#include <filesystem>
#include <string>

#include "velmo/types/problem.h"

namespace velmo::config {
class Context;
}

namespace velmo::cpp {

/// Writes what is missing of the problem's sources: main.cpp, <id>.cpp and
/// <id>_test.cpp for a stream problem; <id>.cpp, <id>_test.cpp and
/// topcoder_serialize.h for a Topcoder problem. Never rewrites a file.
void generateCppScaffold(config::Context& context, const std::string& problemId);

// The single-file steps of the scaffold. Each fetches its template only when
// its file is missing; a directory at the path counts as missing, so the write
// then fails with util::IoError.

void writeMainCpp(config::Context& context, const std::filesystem::path& problemDir,
                  const types::InputSource& input, const types::OutputTarget& output);
void writeTopcoderSolution(config::Context& context, const std::filesystem::path& solutionPath,
                           const types::TopcoderProblemDescriptor& descriptor);
void writeTopcoderHarness(config::Context& context, const std::filesystem::path& harnessPath,
                          const types::TopcoderProblemDescriptor& descriptor);
void copyTopcoderSerializer(config::Context& context, const std::filesystem::path& problemDir);

}  // namespace velmo::cpp
