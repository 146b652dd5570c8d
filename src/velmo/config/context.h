// The command context: the workspace root and the configuration files a
// command has loaded, read once, changed in memory and written back on success.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "velmo/config/config_error.h"
#include "velmo/config/ini_config.h"
#include "velmo/types/option.h"

namespace velmo::config {

/// The key of a loaded file. The temporary configuration has the empty path.
struct ConfigFileHandle {
  std::filesystem::path path;
};

struct ConfigInMemory {
  IniConfig configParser;
  bool isModified = false;
};

/// Orders paths as the write-back needs: the files of a directory before those
/// of its subdirectories, names by code point.
struct ConfigPathLess {
  bool operator()(const std::filesystem::path& a, const std::filesystem::path& b) const;
};

using ConfigFiles = std::map<std::filesystem::path, ConfigInMemory, ConfigPathLess>;

class Context {
 public:
  explicit Context(std::filesystem::path workspaceRoot);

  const std::filesystem::path& root() const { return root_; }

  /// Loads the file once per run; I/O failures escape as util::IoError.
  ConfigFileHandle readConfigFile(const std::filesystem::path& path);
  ConfigFileHandle createConfigFile(const std::filesystem::path& path, IniConfig content);
  ConfigFileHandle openTemporaryConfig();
  void flushConfigFile(const ConfigFileHandle& handle);

  /// Writes every modified file but the temporary one, in key order.
  void flushConfigFiles() const;

  /// The expanded text of an option, with velmoRoot set in DEFAULT.
  std::string getPropText(const ConfigFileHandle& handle, std::string_view section,
                          std::string_view key) const;
  void setPropText(const ConfigFileHandle& handle, std::string_view section,
                   std::string_view key, std::string_view value);

  template <typename T>
  T getProp(const ConfigFileHandle& handle, std::string_view section,
            std::string_view key) const {
    std::string text = getPropText(handle, section, key);
    auto value = types::Option<T>::fromString(text);
    if (!value) throwMessage("Couldn't parse option " + text);
    return std::move(*value);
  }

  template <typename T>
  void setProp(const ConfigFileHandle& handle, std::string_view section, std::string_view key,
               const T& value) {
    setPropText(handle, section, key, types::Option<T>::toString(value));
  }

  const ConfigFiles& configFiles() const { return files_; }
  ConfigFiles snapshot() const { return files_; }
  void restore(ConfigFiles files) { files_ = std::move(files); }

 private:
  std::filesystem::path root_;
  ConfigFiles files_;
};

/// Runs step(); when it throws CommandError the configuration state returns to
/// what it was before the step and handler(error) runs instead. Effects on disk
/// are not undone; other exceptions pass through.
template <typename Step, typename Handler>
auto catchError(Context& context, Step&& step, Handler&& handler) -> decltype(step()) {
  ConfigFiles before = context.snapshot();
  try {
    return step();
  } catch (const CommandError& error) {
    context.restore(std::move(before));
    return handler(error.error());
  }
}

/// getProp, with the default only when the section or the option is missing.
template <typename T>
T getPropWithDefault(Context& context, const ConfigFileHandle& handle, std::string_view section,
                     std::string_view key, T defaultValue) {
  return catchError(
      context, [&] { return context.getProp<T>(handle, section, key); },
      [&](const ConfigError& error) -> T {
        if (error.kind == ConfigErrorKind::NoSection || error.kind == ConfigErrorKind::NoOption)
          return defaultValue;
        throwError(error);
      });
}

}  // namespace velmo::config
