// The one call into the C++ submission builder: the submission step's values
// turned into the plain arguments of the builder's C entry.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "velmo/inliner.h"

namespace velmo::cpp {

/// The signature of the builder's entry.
using InlinerEntry = decltype(&run_cpp_inliner);

/// Calls the entry once on this thread and returns its result, widened with its
/// sign and otherwise unchanged (0 is success). Texts and paths go over as
/// their UTF-8 bytes, each list as an array of exactly its elements (never a
/// null pointer, also when empty) with its length; the limit goes over as its
/// low 32 bits read as signed. Nothing is kept after the call.
std::int64_t inlineLibraryCode(const std::filesystem::path& tempDir,
                               const std::vector<std::string>& clangOptions,
                               const std::vector<std::string>& keepMacros,
                               std::int64_t maxConsequentEmptyLines,
                               const std::vector<std::filesystem::path>& inputFiles,
                               const std::filesystem::path& outputFile,
                               const std::filesystem::path& cacheDir,
                               const std::filesystem::path& lockFile, InlinerEntry entry);

}  // namespace velmo::cpp
