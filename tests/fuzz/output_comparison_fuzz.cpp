// Output comparison over arbitrary outputs: never crashes, matches the same
// pairs whichever output is the expected one, and the comparison of two files
// read a piece at a time gives what the comparison of the same texts in memory
// gives. Input: one byte choosing the tolerance, then the expected output, a
// NUL byte and the actual output.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "velmo/sample_tests/output_comparison.h"
#include "velmo/types/unicode.h"

namespace {

std::filesystem::path workDirectory() {
  static const std::filesystem::path directory = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "velmo-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    return std::filesystem::path(pattern);
  }();
  return directory;
}

std::filesystem::path writeFile(const char* name, std::string_view bytes) {
  std::filesystem::path path = workDirectory() / name;
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  constexpr double kTolerances[] = {0, 1e-6, 0.5, -1, 1e300};
  const double tolerance = kTolerances[data[0] % std::size(kTolerances)];
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::size_t split = rest.find('\0');
  const std::string_view expected = rest.substr(0, split);
  const std::string_view actual = split == std::string_view::npos ? "" : rest.substr(split + 1);

  using velmo::sample_tests::ComparisonResult;
  const ComparisonResult inMemory =
      velmo::sample_tests::compareTestOutput(tolerance, expected, actual);
  // Whether two outputs match does not depend on which one is expected.
  const bool swappedMatch = velmo::sample_tests::compareTestOutput(tolerance, actual, expected) ==
                            ComparisonResult::success();
  if (swappedMatch != (inMemory == ComparisonResult::success())) std::abort();
  if (velmo::types::findInvalidUtf8(expected) || velmo::types::findInvalidUtf8(actual)) return 0;
  const ComparisonResult fromFiles = velmo::sample_tests::compareTestOutputFiles(
      tolerance, writeFile("expected", expected), writeFile("actual", actual));
  if (!(inMemory == fromFiles)) std::abort();
  return 0;
}
