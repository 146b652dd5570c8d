#include "optimizer_stage.h"

#include "file_io.h"

namespace velmo::internal {

// Stand-in until the optimizer lands: the inlined program goes out unchanged.
std::string
optimizeInlinedFile(const std::string &inlinedPath,
                    const std::vector<std::string> & /*clangOptions*/,
                    const std::vector<std::string> & /*macrosToKeep*/) {
  return readFile(inlinedPath);
}

} // namespace velmo::internal
