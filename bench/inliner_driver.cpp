// Runs the submission builder once from the command line, for benchmarks:
//   inliner_driver TEMP_DIR OUTPUT INPUT... -- CLANG_OPTION...
#include <cstdio>
#include <cstring>
#include <vector>

#include "velmo/inliner.h"

int main(int argc, char **argv) {
  // The smallest accepted call has one argument after OUTPUT. The usage result 64 lies apart from
  // the 0, 1 and 2 that the builder returns.
  if (argc < 4) {
    std::fprintf(stderr,
                 "usage: %s TEMP_DIR OUTPUT INPUT... -- CLANG_OPTION...\n",
                 argv[0]);
    return 64;
  }
  std::vector<const char *> inputs;
  std::vector<const char *> options;
  int i = 3;
  for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i)
    inputs.push_back(argv[i]);
  // The first ++i steps over the "--". Without one, i is already argc and becomes argc + 1, so the
  // options stay empty.
  for (++i; i < argc; ++i)
    options.push_back(argv[i]);
  const char *macros[] = {"_WIN32", "_WIN64", "_MSC_VER", "__GNUC__",
                          "__cplusplus"};
  // The 5 is the length of macros and must change with it.
  int result = run_cpp_inliner(argv[1], options.data(),
                               static_cast<int>(options.size()), macros, 5, 2,
                               inputs.data(), static_cast<int>(inputs.size()),
                               argv[2], nullptr, nullptr);
  if (result != 0)
    std::fprintf(stderr, "C++ inliner failed with error code %d\n", result);
  return result;
}
