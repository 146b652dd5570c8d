// The clang options of real workspaces, as the product writes them: the
// builder's tests parse under the same set-ups as a user's make, and never
// keep a search list of their own.
#pragma once

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#ifndef VELMO_BINARY
#error "VELMO_BINARY must name the velmo executable"
#endif

namespace velmo::test_support {

/// The two header set-ups of `velmo init`: the unpacked MinGW tree, and the
/// system compiler's headers (--cpp-use-system-headers).
enum class HeaderSetup { Mingw, System };

/// The cpp.clang_options that `velmo init` writes for the set-up, read back
/// with `velmo getopt`, without the workspace's own "-I <root>/cpplib": each
/// test adds its library folder. The workspaces are made once per process
/// and removed at its end.
const std::vector<std::string> &workspaceClangOptions(HeaderSetup setup);

namespace detail {

inline std::string shellQuoted(const std::string &text) {
  std::string quoted = "'";
  for (char c : text)
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

inline std::string runInDirectory(const std::filesystem::path &directory,
                                  const std::string &arguments) {
  const std::string command = "cd " + shellQuoted(directory.string()) + " && " +
                              shellQuoted(VELMO_BINARY) + " " + arguments + " 2>&1";
  std::string output;
  FILE *pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr)
    throw std::runtime_error("cannot run " + command);
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    output.append(buffer, n);
  if (::pclose(pipe) != 0)
    throw std::runtime_error(command + " failed: " + output);
  return output;
}

inline std::string trimmed(const std::string &text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos)
    return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

class Workspaces {
public:
  Workspaces() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "velmo-workspaces-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
      throw std::runtime_error("cannot create a temporary directory");
    top = pattern;
  }
  ~Workspaces() {
    std::error_code ignored;
    std::filesystem::remove_all(top, ignored);
  }

  const std::vector<std::string> &options(HeaderSetup setup) {
    auto found = made.find(setup);
    if (found != made.end())
      return found->second;
    const bool system = setup == HeaderSetup::System;
    const std::filesystem::path root = top / (system ? "system" : "mingw");
    std::filesystem::create_directories(root);
    runInDirectory(root, system ? "init --cpp-use-system-headers" : "init");
    const std::string listed = runInDirectory(root, "getopt cpp clang_options");
    std::vector<std::string> items;
    std::size_t start = 0;
    while (start <= listed.size()) {
      std::size_t comma = listed.find(',', start);
      if (comma == std::string::npos)
        comma = listed.size();
      if (std::string item = trimmed(listed.substr(start, comma - start)); !item.empty())
        items.push_back(std::move(item));
      start = comma + 1;
    }
    const std::string cpplib = (root / "cpplib").string();
    std::vector<std::string> options;
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (items[i] == "-I" && i + 1 < items.size() && items[i + 1] == cpplib) {
        ++i;
        continue;
      }
      options.push_back(items[i]);
    }
    return made.emplace(setup, std::move(options)).first->second;
  }

private:
  std::filesystem::path top;
  std::map<HeaderSetup, std::vector<std::string>> made;
};

} // namespace detail

inline const std::vector<std::string> &workspaceClangOptions(HeaderSetup setup) {
  static detail::Workspaces workspaces;
  return workspaces.options(setup);
}

} // namespace velmo::test_support
