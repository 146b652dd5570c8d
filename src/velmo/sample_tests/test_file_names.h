// The file-name rules of a problem's test directory: which entries are test
// inputs, expected outputs and skip markers, what a test is called, what a
// refresh keeps and what velmoExe.txt holds.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmo::util {
class OwnFolder;
}

namespace velmo::sample_tests {

/// A file name cut at its dots. Leading dots belong to the base name and never
/// start an extension; empty pieces count (a..b has the extensions "", "b").
struct FileNameParts {
  std::string baseName;
  std::vector<std::string> extensions;
};

FileNameParts splitFileName(std::string_view fileName);

/// True when the name has extensions and the last one is exactly `extension`.
bool hasLastExtension(std::string_view fileName, std::string_view extension);

/// The base names of the entries whose last extension is "in", in entry order,
/// duplicates kept (a.in and a.b.in both give the test a).
std::vector<std::string> listTestInputs(const std::vector<std::filesystem::path>& entries);

/// The base names of the entries whose last extension is "skip", in entry order.
std::vector<std::string> listSkipMarkers(const std::vector<std::filesystem::path>& entries);

/// The name with its last extension replaced by "etalon": a.b.out gives a.b.etalon.
std::string expectedOutputName(std::string_view fileName);

/// Why a file of the problem folder of kind "in" or "out" cannot be carried
/// into the test directory, judged by its name alone; nothing when it can or
/// is of neither kind. A name that is not UTF-8, or a test name holding white
/// space, could not be written to testList.txt and read back; an input whose
/// own name or whose test's <name>.etalon, or an output whose expected-output
/// name, would pass the file-name limit once lengthened into a temporary name
/// (util::kTemporaryNameExtraBytes) could not be copied.
std::optional<std::string> unusableTestFileName(std::string_view fileName,
                                                std::size_t fileNameLimit);

/// Removes the named entries of the test directory but testList.txt,
/// report.txt, previousReport.txt and velmoExe.txt, each relative to the open
/// folder (never through a link swapped in by path). A subdirectory or an
/// undeletable file stops the cleaning there with util::IoError; the entries
/// before it are gone.
void cleanTestDir(const util::OwnFolder& testDir, const std::vector<std::string>& names);

/// The path as UTF-8 text with every byte that does not decode replaced by
/// U+FFFD, and nothing after it.
std::string executablePathText(const std::filesystem::path& executable);

}  // namespace velmo::sample_tests
