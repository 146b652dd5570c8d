// The command context: the workspace root and the configuration files a
// command has loaded, read once, changed in memory and written back on success.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <stop_token>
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

/// How long a request for the workspace lock may wait for another holder to
/// let go, trying again now and then; a stop request ends the wait early.
/// Commands on the command line never wait (zero); the extension server does.
struct LockPatience {
  std::chrono::milliseconds wait{0};
  std::stop_token stop;
};

/// The state of one command run (or one request of the extension server).
/// Failures of the command's error channel are thrown as CommandError.
class Context {
 public:
  /// workspaceRoot as start-up found it (velmoRoot shows it as pathToText does).
  explicit Context(std::filesystem::path workspaceRoot);

  const std::filesystem::path& root() const { return root_; }

  /// Loads and parses the file unless this run already holds it (then the copy
  /// in memory, with its changes, is used). Invalid UTF-8 stops the command with
  /// the decoding message, a syntax error with the ParseError; I/O failures
  /// escape as util::IoError.
  ConfigFileHandle readConfigFile(const std::filesystem::path& path);
  /// Enters new content, modified, without looking at the disk;
  /// "File <path> already exists" when this run holds the path.
  ConfigFileHandle createConfigFile(const std::filesystem::path& path, IniConfig content);
  /// The run's in-memory configuration (empty path), never written to disk.
  ConfigFileHandle openTemporaryConfig();
  /// Writes the file now (creating its directories) and clears its modified flag;
  /// "File <path> doesn't exist" when this run does not hold it.
  void flushConfigFile(const ConfigFileHandle& handle);

  /// Writes every modified file but the temporary one, in key order, each after
  /// creating its directories, and marks it unmodified, so that a later
  /// write-back leaves it out; the first I/O failure stops the write-back.
  void flushConfigFiles();

  /// The expanded text of an option: the section lower-cased, DEFAULT fallback,
  /// velmoRoot set in DEFAULT (reading back as the root itself, "%" and all),
  /// references expanded to depth 10.
  std::string getPropText(const ConfigFileHandle& handle, std::string_view section,
                          std::string_view key) const;
  /// Stores the value under the section as passed and marks the file modified.
  /// "%" is stored as "%%" and a CR line break as a LF, so that getPropText,
  /// also in a later run, gives the value back.
  void setPropText(const ConfigFileHandle& handle, std::string_view section, std::string_view key,
                   std::string_view value);

  template <typename T>
  T getProp(const ConfigFileHandle& handle, std::string_view section, std::string_view key) const {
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

  const LockPatience& lockPatience() const { return lockPatience_; }
  void setLockPatience(LockPatience patience) { lockPatience_ = std::move(patience); }

  /// How many workspace-lock scopes of this run are open now, whether or not
  /// they lock (core.use_lock): only the outermost one writes back.
  int openLockScopes() const { return openLockScopes_; }
  void enterLockScope() { ++openLockScopes_; }
  void leaveLockScope() { --openLockScopes_; }

 private:
  std::filesystem::path root_;
  ConfigFiles files_;
  LockPatience lockPatience_;
  int openLockScopes_ = 0;
};

/// The text stored for a value so that it reads back unchanged: "%" (which
/// would start a reference) as "%%", a CR line break as a LF (which the file
/// format keeps; a CR would be read as a line end).
std::string escapeStoredValue(std::string_view value);

/// Runs the command from a fresh context and, when it succeeds, writes back the
/// modified files. Gives the command's error if it failed (nothing is written
/// then); other exceptions, write-back failures among them, pass through.
std::optional<ConfigError> runVelmoM(const std::filesystem::path& workspaceRoot,
                                     const std::function<void(Context&)>& command);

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

/// getProp, with the default only when the section or the option is missing;
/// every other failure (an unreadable value, a failed reference) stops the command.
template <typename T>
T getPropWithDefault(const Context& context, const ConfigFileHandle& handle,
                     std::string_view section, std::string_view key, T defaultValue) {
  // getProp changes nothing, so there is no state to roll back.
  try {
    return context.getProp<T>(handle, section, key);
  } catch (const CommandError& error) {
    const ConfigErrorKind kind = error.error().kind;
    if (kind == ConfigErrorKind::NoSection || kind == ConfigErrorKind::NoOption)
      return defaultValue;
    throw;
  }
}

}  // namespace velmo::config
