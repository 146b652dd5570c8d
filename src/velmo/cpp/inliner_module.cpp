/*
 * Opens the builder's shared library at run time and hands out the address of its C entry. The
 * executable's own directory is tried before the path fixed at build time, and the loader's reason
 * for each failed attempt is gathered for the final message. A successful lookup is cached, so
 * later calls do no loading.
 */
#include "velmo/cpp/inliner_module.h"

#include <dlfcn.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "velmo/config/config_error.h"

namespace velmo::cpp {
namespace {

constexpr const char* kModuleName = "libvelmo_inliner.so";

std::filesystem::path executableDirectory() {
  std::error_code error;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : exe.parent_path();
}

void* openModule(std::string& failures) {
  std::filesystem::path dir = executableDirectory();
  for (const std::filesystem::path& candidate :
       {dir.empty() ? std::filesystem::path() : dir / kModuleName,
        std::filesystem::path(VELMO_INLINER_MODULE_PATH)}) {
    // The first candidate is empty when the executable's directory is unknown. A bare file name in
    // its place would make dlopen search the system's library directories.
    if (candidate.empty()) continue;
    // RTLD_LOCAL keeps clang's and LLVM's symbols out of the tool's namespace.
    if (void* handle = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL)) return handle;
    if (!failures.empty()) failures += "; ";
    failures += dlerror();
  }
  return nullptr;
}

}  // namespace

InlinerEntry loadRunCppInliner() {
  // Loaded once per process and never unloaded: clang registers static state.
  static InlinerEntry entry = nullptr;
  if (entry != nullptr) return entry;
  std::string failures;
  void* handle = openModule(failures);
  if (handle == nullptr)
    config::throwMessage("Couldn't load the C++ submission builder: " + failures);
  entry = reinterpret_cast<InlinerEntry>(dlsym(handle, "run_cpp_inliner"));
  if (entry == nullptr)
    config::throwMessage(std::string("Couldn't load the C++ submission builder: ") + dlerror());
  return entry;
}

}  // namespace velmo::cpp
