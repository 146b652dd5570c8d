#include "optimizer_stage.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace velmo::internal {

// Stand-in until the optimizer lands: the inlined program goes out unchanged.
std::string optimizeInlinedFile(const std::string &inlinedPath,
                                const std::vector<std::string> & /*clangOptions*/,
                                const std::vector<std::string> & /*macrosToKeep*/) {
  std::ifstream in(inlinedPath, std::ios::binary);
  if (!in)
    throw std::runtime_error("File not found: " + inlinedPath);
  std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad())
    throw std::runtime_error("File not found: " + inlinedPath);
  return text;
}

} // namespace velmo::internal
