#include "velmo/templates/template_store.h"

#include <system_error>

#include "velmo/config/config_error.h"
#include "velmo/config/context.h"
#include "velmo/templates/builtin_templates.h"
#include "velmo/util/fs_helpers.h"
#include "velmo/util/own_folder.h"
#include "velmo/util/text_file.h"

namespace velmo::templates {
namespace {

namespace fs = std::filesystem;

// A copy of a template as read from the workspace.
struct TemplateCopy {
  enum class State { Missing, Undecodable, Text };
  State state;
  /// The text, or the decoding error of an undecodable copy.
  std::string text;
};

// A directory, or a path whose status cannot be read, counts as absent.
bool isExistingFile(const fs::path& path) {
  std::error_code error;
  fs::file_status status = fs::status(path, error);
  return !error && fs::exists(status) && !fs::is_directory(status);
}

TemplateCopy readIfExists(const fs::path& path) {
  if (!isExistingFile(path)) return {TemplateCopy::State::Missing, "File doesn't exist"};
  Result<std::string> text = util::readTextFile(path);
  if (!text) return {TemplateCopy::State::Undecodable, text.error()};
  return {TemplateCopy::State::Text, std::move(text).value()};
}

fs::path userDirectory(const fs::path& root) { return root / "templates"; }

fs::path pristineDirectory(const fs::path& root) { return root / ".velmo" / "templates"; }

// The pristine copies are the tool's own: their folders are opened level by
// level, never through a link. The user's copies are the user's files.
void install(const fs::path& root, const BuiltinTemplate& entry) {
  util::createDirectories(userDirectory(root));
  const util::OwnFolder pristine(root, fs::path(".velmo") / "templates");
  util::writeTextFile(userDirectory(root) / entry.name, entry.text);
  util::writeTextFile(pristine, entry.name, entry.text);
}

}  // namespace

std::string getTemplate(config::Context& context, std::string_view name) {
  const BuiltinTemplate* builtin = findBuiltinTemplate(name);
  if (builtin == nullptr)
    config::throwMessage("Internal error: unexpected template file requested");
  const fs::path& root = context.root();

  TemplateCopy user = readIfExists(userDirectory(root) / builtin->name);
  switch (user.state) {
    case TemplateCopy::State::Missing:
      install(root, *builtin);
      return std::string(builtin->text);
    case TemplateCopy::State::Undecodable:
      // The copy may hold the user's edits in another encoding: it is not
      // overwritten, and the command stops as other undecodable reads do.
      config::throwMessage(user.text);
    case TemplateCopy::State::Text:
      break;
  }
  if (user.text == builtin->text) return user.text;

  TemplateCopy pristine = readIfExists(pristineDirectory(root) / builtin->name);
  switch (pristine.state) {
    case TemplateCopy::State::Missing:
      // Without the pristine copy an edited copy cannot be told from an older
      // built-in text; the user's file is kept and used.
      return user.text;
    case TemplateCopy::State::Undecodable:
      config::throwMessage(pristine.text);
    case TemplateCopy::State::Text:
      break;
  }
  if (pristine.text != user.text) return user.text;
  // Never edited, and this build brings a new text.
  install(root, *builtin);
  return std::string(builtin->text);
}

void writeTemplateIfMissing(config::Context& context, std::string_view name,
                            const fs::path& destination) {
  if (isExistingFile(destination)) return;
  util::writeTextFile(destination, getTemplate(context, name));
}

void writeAllTemplateCopies(const fs::path& root, const fs::path& hiddenFolder) {
  const fs::path hidden = hiddenFolder.empty() ? root / ".velmo" : hiddenFolder;
  util::createDirectories(userDirectory(root));
  const util::OwnFolder pristine(hidden.parent_path(), hidden.filename() / "templates");
  for (const BuiltinTemplate& entry : builtinTemplates()) {
    util::writeTextFile(userDirectory(root) / entry.name, entry.text);
    util::writeTextFile(pristine, entry.name, entry.text);
  }
}

}  // namespace velmo::templates
