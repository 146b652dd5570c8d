/*
 * Holds the configuration files of one run in a map keyed by path, where handles are only keys
 * that are looked up again at each use. Reading fills the map, setting replaces an entry's content
 * and marks it modified, and flushing renders marked entries to disk. Values are escaped on the
 * way in and expanded on the way out against a temporary view, so stored content never contains
 * the injected velmoRoot. runVelmoM ties this together: the command runs first, and the write-back
 * follows only if it did not fail.
 */
#include "velmo/config/context.h"

#include <algorithm>
#include <tuple>
#include <vector>

#include "velmo/types/unicode.h"
#include "velmo/util/io_error.h"
#include "velmo/util/own_folder.h"
#include "velmo/util/text_file.h"

namespace velmo::config {
namespace {

constexpr int kExpansionDepth = 10;

// A path as root, directory names, file name and extensions: the parts the
// write-back order compares one after another.
struct PathParts {
  bool absolute = false;
  std::vector<std::string> directories;
  bool hasFileName = false;
  std::string fileName;
  std::vector<std::string> extensions;

  // The tuple holds references into this object, so it must not outlive it. Directories come
  // before the file name: {w} is a prefix of {w, a} and sorts first, which puts /w/z.ini ahead of
  // /w/a/b.ini.
  auto key() const { return std::tie(absolute, directories, hasFileName, fileName, extensions); }
};

// /w/a/problem.ini becomes absolute, directories {w, a}, file name "problem" and extensions {ini}.
PathParts splitPath(const std::filesystem::path& path) {
  PathParts parts;
  parts.absolute = path.has_root_directory();
  std::vector<std::string> names;
  for (const std::filesystem::path& element : path.relative_path())
    names.push_back(element.string());
  if (names.empty()) return parts;
  std::string last = names.back();
  names.pop_back();
  for (std::string& name : names)
    if (!name.empty()) parts.directories.push_back(std::move(name));
  // A trailing separator makes the last element empty: the path then names a directory and has no
  // file name.
  if (last.empty()) return parts;
  if (last == "." || last == "..") {
    parts.directories.push_back(std::move(last));
    return parts;
  }
  parts.hasFileName = true;
  // Leading dots belong to the name (".velmo" has no extension).
  std::size_t start = last.find_first_not_of('.');
  // A name made only of dots, such as "...", has no extension; starting at its end makes the next
  // search fail and keeps the name whole.
  if (start == std::string::npos) start = last.size();
  // For ".velmo.tar.gz" the search starts at 1 and stops at the dot at 6, giving the name ".velmo"
  // and the extensions "tar" and "gz".
  std::size_t dot = last.find('.', start);
  parts.fileName = last.substr(0, dot);
  while (dot != std::string::npos) {
    const std::size_t next = last.find('.', dot + 1);
    // At the last extension next is npos; the count is then far too large, and substr cuts it to
    // the rest of the name.
    parts.extensions.push_back(last.substr(dot + 1, next - dot - 1));
    dot = next;
  }
  return parts;
}

void writeConfig(const std::filesystem::path& root, const std::filesystem::path& path,
                 const IniConfig& content) {
  // The tool's own files are written into folders opened level by level,
  // never through a link, and replace their entry; the user's own files
  // (velmo.ini, problem.ini) are written as the user set them up.
  if (util::isInOwnFolder(root, path)) {
    const util::OwnFolder folder = util::OwnFolder::below(root, path.parent_path());
    util::writeTextFile(folder, path.filename().native(), renderIniText(content));
    return;
  }
  const std::filesystem::path directory = path.parent_path();
  // A bare file name has an empty parent, and there is no directory to create for it.
  if (!directory.empty()) {
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    if (error) util::throwIoError(util::pathToText(directory), "create directory", error.value());
  }
  util::writeTextFile(path, renderIniText(content));
}

// The root enters the read view as a stored value: a "%" in its path would
// otherwise start a reference when an option expands %(velmoRoot)s. Nothing
// else needs escaping, as the view is never written out.
std::string storedRootText(const std::filesystem::path& root) {
  const std::string text = util::pathToText(root);
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    // A root of /w/50% is stored as /w/50%% and expands back to /w/50%.
    if (c == '%') out += '%';
    out += c;
  }
  return out;
}

}  // namespace

bool ConfigPathLess::operator()(const std::filesystem::path& a,
                                const std::filesystem::path& b) const {
  // The keys refer into the two temporaries, which live until the end of this full expression;
  // storing a key in a variable first would leave it dangling.
  return splitPath(a).key() < splitPath(b).key();
}

std::string escapeStoredValue(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '%') {
      out += "%%";
    } else if (value[i] == '\r') {
      // Skips the LF of a CR LF pair so that the pair becomes one line break: "a\r\nb" is stored
      // as "a\nb", and a lone CR also becomes one LF.
      if (i + 1 < value.size() && value[i + 1] == '\n') ++i;
      out += '\n';
    } else {
      out += value[i];
    }
  }
  return out;
}

Context::Context(std::filesystem::path workspaceRoot) : root_(std::move(workspaceRoot)) {}

ConfigFileHandle Context::readConfigFile(const std::filesystem::path& path) {
  // Keys match when neither sorts before the other, so /w//a.ini and /w/a.ini are the same entry.
  // Returning early keeps unsaved changes, which a second read from disk would lose.
  if (files_.contains(path)) return {path};
  Result<std::string> text = util::readTextFile(path);
  if (!text) throwMessage(text.error());
  Result<IniConfig, ConfigError> parsed = parseIniText(emptyIniConfig(), *text);
  if (!parsed) throwError(parsed.error());
  // Entered only once decoding and parsing have succeeded, so a failed read leaves no entry behind
  // and a later call tries the disk again.
  files_.emplace(path, ConfigInMemory{std::move(*parsed), false});
  return {path};
}

ConfigFileHandle Context::createConfigFile(const std::filesystem::path& path, IniConfig content) {
  if (files_.contains(path)) throwMessage("File " + util::pathToText(path) + " already exists");
  // Marked modified from the start, so the write-back creates the file even when no option is set
  // afterwards.
  files_.emplace(path, ConfigInMemory{std::move(content), true});
  return {path};
}

ConfigFileHandle Context::openTemporaryConfig() {
  const std::filesystem::path temporary;
  // try_emplace leaves an existing entry alone: opening the temporary configuration again gives
  // the content gathered so far.
  files_.try_emplace(temporary, ConfigInMemory{emptyIniConfig(), false});
  return {temporary};
}

void Context::flushConfigFile(const ConfigFileHandle& handle) {
  const auto entry = files_.find(handle.path);
  if (entry == files_.end())
    throwMessage("File " + util::pathToText(handle.path) + " doesn't exist");
  // Writes whether or not the entry is modified, unlike flushConfigFiles.
  writeConfig(root_, handle.path, entry->second.configParser);
  entry->second.isModified = false;
}

void Context::flushConfigFiles() {
  for (auto& [path, entry] : files_) {
    // Setting an option marks the temporary configuration too, so it has to be left out by its
    // empty path; the flag alone would let it through.
    if (!entry.isModified || path.empty()) continue;
    writeConfig(root_, path, entry.configParser);
    // Cleared only after the write returned: if writeConfig throws, this entry and the ones after
    // it keep their marks.
    entry.isModified = false;
  }
}

std::string Context::getPropText(const ConfigFileHandle& handle, std::string_view section,
                                 std::string_view key) const {
  const auto entry = files_.find(handle.path);
  if (entry == files_.end()) throwMessage("Unknown file handle " + util::pathToText(handle.path));
  // setOption yields a separate configuration, so velmoRoot and the two lookup settings below
  // exist only for this one read and never reach the stored entry or the disk.
  Result<IniConfig, ConfigError> view =
      setOption(entry->second.configParser, "DEFAULT", "velmoRoot", storedRootText(root_));
  if (!view) throwError(view.error());
  view->defaultFallback = true;
  view->expansionDepth = kExpansionDepth;
  // Only the section is lower-cased here; the key goes to lookup as given. setPropText does not
  // lower-case its section, so callers have to mind the case they store under.
  Result<std::string, ConfigError> value = lookup(*view, types::toLowerSimple(section), key);
  if (!value) throwError(value.error());
  return std::move(*value);
}

void Context::setPropText(const ConfigFileHandle& handle, std::string_view section,
                          std::string_view key, std::string_view value) {
  const auto entry = files_.find(handle.path);
  if (entry == files_.end()) throwMessage("Unknown file handle " + util::pathToText(handle.path));
  Result<IniConfig, ConfigError> updated =
      setOption(entry->second.configParser, section, key, escapeStoredValue(value));
  if (!updated) throwError(updated.error());
  // Replaced only after setOption succeeded, so a refused change leaves both the content and the
  // modified flag as they were. A value of "50%" is held as "50%%" and reads back as "50%".
  entry->second.configParser = std::move(*updated);
  entry->second.isModified = true;
}

std::optional<ConfigError> runVelmoM(const std::filesystem::path& workspaceRoot,
                                     const std::function<void(Context&)>& command) {
  Context context(workspaceRoot);
  try {
    command(context);
  } catch (const CommandError& error) {
    // Leaving here skips the write-back and drops the context with its unsaved changes. Files the
    // command already wrote through flushConfigFile or flushConfigFiles stay written.
    return error.error();
  }
  // Outside the try block on purpose of scope: an exception from the write-back is not turned into
  // a returned error but reaches the caller.
  context.flushConfigFiles();
  return std::nullopt;
}

}  // namespace velmo::config
