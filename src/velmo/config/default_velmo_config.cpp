#include "velmo/config/default_velmo_config.h"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>

#include "velmo/config/context.h"
#include "velmo/config/force_either.h"
#include "velmo/util/join_text.h"

namespace velmo::config {
namespace {

/// The root's text and the components with exactly one "/" between them, also
/// for a root that ends in "/" (so "/" gives "/include/c++").
std::string workspacePath(const std::filesystem::path& root,
                          std::initializer_list<std::string_view> components) {
  std::string text = root.string();
  while (!text.empty() && text.back() == '/') text.pop_back();
  for (std::string_view component : components) {
    text += '/';
    text += component;
  }
  return text;
}

std::vector<std::string> mingwHeadersOptions(const std::filesystem::path& root) {
  return {"-target",
          "i386-pc-mingw32",
          "-nostdinc",
          "-isystem",
          workspacePath(root, {"include", "c++"}),
          "-isystem",
          workspacePath(root, {"include", "c++", "i686-w64-mingw32"}),
          "-isystem",
          workspacePath(root, {"include", "crt"}),
          "-I",
          workspacePath(root, {"cpplib"}),
          "-std=c++14",
          "-fparse-all-comments",
          "-DONLINE_JUDGE"};
}

std::vector<std::string> msvcOptions(const std::filesystem::path& root,
                                     const SystemCompilerInfo& compiler) {
  return {"-target",
          "i386-pc-windows-msvc",
          "-fdiagnostics-format=msvc",
          "-fmsc-version=" + std::to_string(compiler.msvcVersion),
          "-fparse-all-comments",
          "-D_CRT_SECURE_NO_WARNINGS",
          "-DONLINE_JUDGE",
          "-I",
          workspacePath(root, {"cpplib"})};
}

std::vector<std::string> systemHeadersOptions(const std::filesystem::path& root,
                                              const SystemCompilerInfo& compiler,
                                              const BuildPlatform& platform) {
  std::vector<std::string> options = {"-target", platform.architecture + "-" + platform.system};
  // Without probed directories the front end's own search path is all there is.
  if (!compiler.systemIncludeDirs.empty()) options.push_back("-nostdinc");
  const std::vector<std::string>& probed = compiler.systemIncludeDirs;
  // g++'s own intrinsics headers call g++'s builtins, which clang does not
  // know: clang's builtin headers have to be found first, as clang's own
  // driver orders them. g++'s own folders go last: their limits.h skips the C
  // library's once clang's has been read, so the C library's folders must come
  // before them; what only they hold (omp.h, say) is still found there.
  auto builtinsPlace = std::find_if(probed.begin(), probed.end(), isCompilerSpecificDirectory);
  auto addDirectories = [&options](auto first, auto last, bool compilerSpecific) {
    for (; first != last; ++first) {
      if (isCompilerSpecificDirectory(*first) == compilerSpecific) {
        options.insert(options.end(), {"-isystem", *first});
      }
    }
  };
  addDirectories(probed.begin(), builtinsPlace, false);
  options.insert(options.end(), {"-isystem", workspacePath(root, {"include", "clang-builtins"})});
  addDirectories(builtinsPlace, probed.end(), false);
  addDirectories(probed.begin(), probed.end(), true);
  options.insert(options.end(),
                 {"-I", workspacePath(root, {"cpplib"}), "-fparse-all-comments", "-DONLINE_JUDGE"});
  return options;
}

}  // namespace

bool isCompilerSpecificDirectory(std::string_view directory) {
  while (directory.size() > 1 && directory.back() == '/') directory.remove_suffix(1);
  const std::size_t gcc = directory.find("/gcc/");
  if (gcc == std::string_view::npos) return false;
  const std::string_view rest = directory.substr(gcc + 5);
  const std::size_t lastSlash = rest.rfind('/');
  // <triple>/<version>/include: two components between "gcc" and the last one.
  if (lastSlash == std::string_view::npos || rest.find('/') == lastSlash) return false;
  const std::string_view last = rest.substr(lastSlash + 1);
  return last == "include" || last == "include-fixed";
}

BuildPlatform currentBuildPlatform() {
#if defined(__x86_64__)
  std::string architecture = "x86_64";
#elif defined(__i386__)
  std::string architecture = "i386";
#elif defined(__aarch64__)
  std::string architecture = "aarch64";
#else
  std::string architecture = "unknown";
#endif
#if defined(__MINGW32__)
  std::string system = "mingw32";
#elif defined(__linux__)
  std::string system = "linux";
#elif defined(__APPLE__)
  std::string system = "darwin";
#else
  std::string system = "unknown";
#endif
  return {architecture, system};
}

std::vector<std::string> defaultClangOptions(const std::filesystem::path& root,
                                             bool useSystemHeaders,
                                             const SystemCompilerInfo& compiler,
                                             const BuildPlatform& platform) {
  if (!useSystemHeaders) return mingwHeadersOptions(root);
  if (platform.system.starts_with("mingw")) return msvcOptions(root, compiler);
  return systemHeadersOptions(root, compiler, platform);
}

IniConfig makeDefaultVelmoConfig(const std::filesystem::path& root, bool useSystemHeaders,
                                 const SystemCompilerInfo& compiler,
                                 const BuildPlatform& platform) {
  IniConfig content = forceEither(addSection(emptyIniConfig(), "core"));
  content = forceEither(setOption(content, "core", "language", "cpp"));
  content = forceEither(setOption(content, "core", "features", ""));
  content = forceEither(addSection(content, "cpp"));
  content = forceEither(
      setOption(content, "cpp", "keep_macros", "_WIN32,_WIN64,_MSC_VER,__GNUC__,__cplusplus"));
  content = forceEither(setOption(content, "cpp", "max_consequent_empty_lines", "2"));
  std::string options =
      util::joinText(defaultClangOptions(root, useSystemHeaders, compiler, platform), ",\n  ");
  // A "%" in a path would start a reference when the option is read.
  return forceEither(setOption(content, "cpp", "clang_options", escapeStoredValue(options)));
}

}  // namespace velmo::config
