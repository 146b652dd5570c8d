/*
 * Offers the inliner pipeline to C callers. The arguments are checked and copied into C++ strings
 * and lists, the pipeline is configured with them and then run, and exceptions become return codes
 * so that none leaves through the C interface.
 */
#include "velmo/inliner.h"

#include <stdexcept>
#include <string>
#include <vector>

#include "inliner_pipeline.h"

namespace {

std::string toString(const char *text) {
  // Building a std::string from a null pointer is undefined, so null is turned into an exception
  // first.
  if (text == nullptr)
    throw std::logic_error("null string");
  return text;
}

std::vector<std::string> toStringList(const char *const *items, int count) {
  if (count < 0)
    throw std::length_error("negative count");
  // A null array is accepted when the count is 0 and gives an empty list.
  if (count > 0 && items == nullptr)
    throw std::logic_error("null array");
  std::vector<std::string> list;
  list.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i)
    list.push_back(toString(items[i]));
  return list;
}

} // namespace

extern "C" int run_cpp_inliner(const char *tempDir,
                               const char *const *clangOptions, int nOptions,
                               const char *const *keepMacros, int nMacros,
                               int maxConsequentEmptyLines,
                               const char *const *inputFiles, int nInputs,
                               const char *outputFile, const char *cacheDir,
                               const char *lockFile) {
  try {
    velmo::internal::InlinerPipeline pipeline(toString(tempDir));
    pipeline.setClangOptions(toStringList(clangOptions, nOptions));
    pipeline.setKeepMacros(toStringList(keepMacros, nMacros));
    pipeline.setMaxConsequentEmptyLines(maxConsequentEmptyLines);
    // A null or empty cacheDir leaves the pipeline's cache unset; a null lockFile is passed on as
    // an empty string.
    if (cacheDir != nullptr && *cacheDir != '\0')
      pipeline.setPreambleCache(
          {cacheDir, lockFile != nullptr ? lockFile : std::string()});
    std::vector<std::string> inputs = toStringList(inputFiles, nInputs);
    std::string output = toString(outputFile);
    pipeline.run(inputs, output);
    return 0;
  } catch (const std::exception &) {
    // Bad arguments end here too, as the helpers throw standard exceptions.
    return 1;
  } catch (...) {
    return 2;
  }
}
