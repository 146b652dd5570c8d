#include "velmo/cpp/inliner_binding.h"

namespace velmo::cpp {
namespace {

namespace fs = std::filesystem;

/// The strings' own buffers outlive the call, so the array only points into them.
class CStringArray {
 public:
  explicit CStringArray(const std::vector<std::string>& items) {
    pointers_.reserve(items.size());
    for (const std::string& item : items) pointers_.push_back(item.c_str());
  }
  /// Never null: an empty vector's data() may be, and the entry is promised an array.
  const char* const* data() const { return pointers_.empty() ? &kNoElement : pointers_.data(); }
  /// The low 32 bits of the length, as the entry takes it.
  int count() const { return static_cast<int>(static_cast<std::uint32_t>(pointers_.size())); }

 private:
  static constexpr const char* kNoElement = nullptr;
  std::vector<const char*> pointers_;
};

std::vector<std::string> pathTexts(const std::vector<fs::path>& paths) {
  std::vector<std::string> texts;
  texts.reserve(paths.size());
  for (const fs::path& path : paths) texts.push_back(path.native());
  return texts;
}

}  // namespace

std::int64_t inlineLibraryCode(const fs::path& tempDir,
                               const std::vector<std::string>& clangOptions,
                               const std::vector<std::string>& keepMacros,
                               std::int64_t maxConsequentEmptyLines,
                               const std::vector<fs::path>& inputFiles, const fs::path& outputFile,
                               const fs::path& cacheDir, const fs::path& lockFile,
                               InlinerEntry entry) {
  // Texts are UTF-8 already, which is what a UTF-8 locale would give the builder.
  const std::vector<std::string> inputTexts = pathTexts(inputFiles);
  const CStringArray options(clangOptions);
  const CStringArray macros(keepMacros);
  const CStringArray inputs(inputTexts);
  const int limit = static_cast<int>(static_cast<std::uint32_t>(maxConsequentEmptyLines));
  const int result =
      entry(tempDir.c_str(), options.data(), options.count(), macros.data(), macros.count(), limit,
            inputs.data(), inputs.count(), outputFile.c_str(), cacheDir.c_str(), lockFile.c_str());
  return result;
}

}  // namespace velmo::cpp
