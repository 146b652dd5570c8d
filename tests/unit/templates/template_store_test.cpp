/*
 * Checks how a template request settles between three texts: the built-in one, the user's copy
 * under templates, and the pristine copy under .velmo/templates that records what was last
 * installed. The main test is a table: it places both copies in a chosen state, asks for the
 * template, then compares the returned text or error and the state of both copies afterwards. The
 * other tests cover unknown names, writing a template to a destination that may exist already, and
 * the init step that overwrites both sets of copies.
 */
#include "velmo/templates/template_store.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "velmo/config/config_error.h"
#include "velmo/config/context.h"
#include "velmo/templates/builtin_templates.h"
#include "velmo/util/io_error.h"

namespace velmo::templates {
namespace {

namespace fs = std::filesystem;
using velmo::test_support::readFile;
using velmo::test_support::writeFile;

constexpr std::string_view kName = "main_template.cpp";

// What stands at a copy's path before and after a request.
enum class Copy { Missing, Builtin, Old, Edited, BuiltinWithCrLf, Directory, Undecodable };

// Dereferences the lookup result without a check, so kName must name a template that is really
// built in.
std::string builtinText() { return std::string(findBuiltinTemplate(kName)->text); }

std::string withCrLf(const std::string& text) {
  std::string out;
  for (char c : text) {
    // Each line feed gains a carriage return in front, so "a\n" becomes "a\r\n". The input must
    // have plain line feeds; one that already had CR LF would end up with two carriage returns.
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// The text that stands for a state, used both to set a file up and to check it afterwards, so the
// two cannot drift apart. Old and Edited only have to differ from each other and from the built-in
// text.
std::string contentOf(Copy copy) {
  switch (copy) {
    case Copy::Builtin:
      return builtinText();
    case Copy::Old:
      return "// the text an older build installed\n";
    case Copy::Edited:
      return "// edited by the user\n";
    case Copy::BuiltinWithCrLf:
      return withCrLf(builtinText());
    case Copy::Undecodable:
      // The byte 0xFF cannot occur in valid UTF-8, so decoding this text has to fail.
      return "// caf\xff\n";
    // Listed by name instead of under a default, so that a compiler can warn when a new state has
    // no text. The empty result is a filler, since neither state has file content.
    case Copy::Missing:
    case Copy::Directory:
      break;
  }
  return "";
}

// Missing creates nothing, so the caller has to clear the path first if an earlier step may have
// left something there.
void place(const fs::path& path, Copy copy) {
  if (copy == Copy::Missing) return;
  if (copy == Copy::Directory) {
    fs::create_directories(path);
    return;
  }
  writeFile(path, contentOf(copy));
}

// Missing and Directory are settled from the file system before contentOf is used; its empty text
// would otherwise make a missing file look like an empty one.
void expectCopy(const fs::path& path, Copy copy) {
  SCOPED_TRACE(path.string());
  switch (copy) {
    case Copy::Missing:
      EXPECT_FALSE(fs::exists(path));
      return;
    case Copy::Directory:
      EXPECT_TRUE(fs::is_directory(path));
      return;
    default:
      EXPECT_EQ(readFile(path), contentOf(copy));
  }
}

class TemplateStoreTest : public velmo::test_support::TempDirTest {
 protected:
  // The copy the user may edit. pristineCopy below gives its counterpart, which getTemplate
  // compares it with to tell an edited file from one that is merely out of date.
  fs::path userCopy(std::string_view name = kName) const { return dir() / "templates" / name; }
  fs::path pristineCopy(std::string_view name = kName) const {
    return dir() / ".velmo" / "templates" / name;
  }
};

TEST_F(TemplateStoreTest, ReconcilesTheBuiltinTextWithBothCopies) {
  enum class Outcome { Text, CommandError, IoError };
  struct Case {
    const char* what;
    Copy user;
    Copy pristine;
    Outcome outcome;
    Copy result;  // the text handed out, for Outcome::Text
    Copy userAfter;
    Copy pristineAfter;
  };
  // The rule behind the rows: a missing user copy is installed anew together with the pristine
  // one, and a user copy equal to the built-in text is returned as it is. Otherwise the pristine
  // copy decides. If both hold the same outdated text, the user changed nothing and both are
  // replaced, as with Old and Old giving Builtin. If they differ, or no pristine file can be
  // compared, the user's text wins and no file changes. Rows that expect an error carry Missing as
  // an unused result.
  const std::vector<Case> cases = {
      {"user copy deleted", Copy::Missing, Copy::Old, Outcome::Text, Copy::Builtin, Copy::Builtin,
       Copy::Builtin},
      {"neither copy", Copy::Missing, Copy::Missing, Outcome::Text, Copy::Builtin, Copy::Builtin,
       Copy::Builtin},
      {"user copy current: pristine copy not looked at", Copy::Builtin, Copy::Undecodable,
       Outcome::Text, Copy::Builtin, Copy::Builtin, Copy::Undecodable},
      {"edited back to the new text", Copy::Builtin, Copy::Old, Outcome::Text, Copy::Builtin,
       Copy::Builtin, Copy::Old},
      {"edited copy", Copy::Edited, Copy::Builtin, Outcome::Text, Copy::Edited, Copy::Edited,
       Copy::Builtin},
      {"new build, never edited", Copy::Old, Copy::Old, Outcome::Text, Copy::Builtin, Copy::Builtin,
       Copy::Builtin},
      {"new build, edited", Copy::Edited, Copy::Old, Outcome::Text, Copy::Edited, Copy::Edited,
       Copy::Old},
      {"pristine copy deleted: the user's file is kept", Copy::Old, Copy::Missing, Outcome::Text,
       Copy::Old, Copy::Old, Copy::Missing},
      {"pristine copy is a directory", Copy::Old, Copy::Directory, Outcome::Text, Copy::Old,
       Copy::Old, Copy::Directory},
      {"CR LF line ends count as an edit", Copy::BuiltinWithCrLf, Copy::Builtin, Outcome::Text,
       Copy::BuiltinWithCrLf, Copy::BuiltinWithCrLf, Copy::Builtin},
      {"CR LF copy installed by an older build", Copy::BuiltinWithCrLf, Copy::BuiltinWithCrLf,
       Outcome::Text, Copy::Builtin, Copy::Builtin, Copy::Builtin},
      {"undecodable user copy is not overwritten", Copy::Undecodable, Copy::Builtin,
       Outcome::CommandError, Copy::Missing, Copy::Undecodable, Copy::Builtin},
      {"undecodable pristine copy", Copy::Old, Copy::Undecodable, Outcome::CommandError,
       Copy::Missing, Copy::Old, Copy::Undecodable},
      {"user copy is a directory: counts as missing, the write fails", Copy::Directory,
       Copy::Builtin, Outcome::IoError, Copy::Missing, Copy::Directory, Copy::Builtin},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one directory, and place() writes nothing for Missing, so copies left by the
    // previous row would falsify the next one.
    fs::remove_all(dir() / "templates");
    fs::remove_all(dir() / ".velmo");
    place(userCopy(), c.user);
    place(pristineCopy(), c.pristine);
    // A new context for each row keeps anything held by the previous one out of this case.
    config::Context context(dir());

    switch (c.outcome) {
      case Outcome::Text:
        EXPECT_EQ(getTemplate(context, kName), contentOf(c.result));
        break;
      case Outcome::CommandError:
        // Caught by hand because the message matters as well as the type. ADD_FAILURE does not end
        // the test, so the checks of both copies still run.
        try {
          getTemplate(context, kName);
          ADD_FAILURE() << "no command error";
        } catch (const config::CommandError& error) {
          EXPECT_EQ(error.error().text,
                    "Cannot decode byte '\\xff': decodeUtf8Safe: Invalid UTF-8 stream");
        }
        break;
      case Outcome::IoError:
        EXPECT_THROW(getTemplate(context, kName), util::IoError);
        break;
    }
    // Checked after errors too: a request that fails must leave both copies as they were.
    expectCopy(userCopy(), c.userAfter);
    expectCopy(pristineCopy(), c.pristineAfter);
  }
}

TEST_F(TemplateStoreTest, AFreshWorkspaceHandsOutEveryBuiltinTextWithoutWriting) {
  writeAllTemplateCopies(dir());
  // Both copies are dated a day back. Rewriting a file, even with the same bytes, would move its
  // time to now, so an unchanged time shows that nothing was written.
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24);
  for (const BuiltinTemplate& entry : builtinTemplates()) {
    fs::last_write_time(userCopy(entry.name), old);
    fs::last_write_time(pristineCopy(entry.name), old);
  }
  config::Context context(dir());
  for (const BuiltinTemplate& entry : builtinTemplates()) {
    SCOPED_TRACE(entry.name);
    EXPECT_EQ(getTemplate(context, entry.name), entry.text);
    EXPECT_EQ(fs::last_write_time(userCopy(entry.name)), old);
    EXPECT_EQ(fs::last_write_time(pristineCopy(entry.name)), old);
  }
}

TEST_F(TemplateStoreTest, UnknownNameStopsTheCommandBeforeTouchingAnyFile) {
  config::Context context(dir());
  // The second name differs from a built-in one only in case and the third only by a folder in
  // front, so the lookup has to match the exact bare name.
  for (std::string_view name :
       {"no_such_template.cpp", "Main_template.cpp", "templates/main_template.cpp"}) {
    SCOPED_TRACE(name);
    try {
      getTemplate(context, name);
      ADD_FAILURE() << "no command error";
    } catch (const config::CommandError& error) {
      EXPECT_EQ(error.error().text, "Internal error: unexpected template file requested");
    }
    // out.cpp does not exist, so the call gets as far as the lookup and fails there; with an
    // existing destination it would return before looking at the name.
    EXPECT_THROW(writeTemplateIfMissing(context, name, dir() / "out.cpp"), config::CommandError);
  }
  EXPECT_FALSE(fs::exists(dir() / "templates"));
  EXPECT_FALSE(fs::exists(dir() / ".velmo"));
  EXPECT_FALSE(fs::exists(dir() / "out.cpp"));
}

TEST_F(TemplateStoreTest, WriteIfMissingLeavesAnExistingDestinationAlone) {
  writeFile(dir() / "abc/abc.cpp", "the user's solution");
  // The link target is relative to the link's own folder, so it leads to abc/abc.cpp. A write
  // through the link would change the user's solution, which the check below would notice.
  fs::create_symlink("abc.cpp", dir() / "abc/link.cpp");
  config::Context context(dir());

  writeTemplateIfMissing(context, "solution_template.cpp", dir() / "abc/abc.cpp");
  writeTemplateIfMissing(context, "solution_template.cpp", dir() / "abc/link.cpp");

  EXPECT_EQ(readFile(dir() / "abc/abc.cpp"), "the user's solution");
  // Nothing was looked up, so the missing copies were not installed either.
  EXPECT_FALSE(fs::exists(dir() / "templates"));
  EXPECT_FALSE(fs::exists(dir() / ".velmo"));
}

TEST_F(TemplateStoreTest, WriteIfMissingInstallsTheCopiesThenWritesTheDestination) {
  fs::create_directories(dir() / "abc");
  config::Context context(dir());
  // Neither template folder exists yet, so this one call has to create both, install the two
  // copies and then write the destination.
  writeTemplateIfMissing(context, "topcoder_serialize.h", dir() / "abc/topcoder_serialize.h");

  const std::string text(findBuiltinTemplate("topcoder_serialize.h")->text);
  EXPECT_EQ(readFile(dir() / "abc/topcoder_serialize.h"), text);
  EXPECT_EQ(readFile(userCopy("topcoder_serialize.h")), text);
  EXPECT_EQ(readFile(pristineCopy("topcoder_serialize.h")), text);
}

TEST_F(TemplateStoreTest, WriteIfMissingUsesTheEditedUserCopy) {
  writeAllTemplateCopies(dir());
  writeFile(userCopy("solution_template.cpp"), "// my own solution template\n");
  fs::create_directories(dir() / "abc");
  config::Context context(dir());
  writeTemplateIfMissing(context, "solution_template.cpp", dir() / "abc/abc.cpp");
  EXPECT_EQ(readFile(dir() / "abc/abc.cpp"), "// my own solution template\n");
}

// An existing directory does not count as an existing destination. A bare existence check would
// return quietly here and leave the caller without a file.
TEST_F(TemplateStoreTest, WriteIfMissingFailsOnADirectoryInThePlaceOfTheDestination) {
  fs::create_directories(dir() / "abc/abc.cpp");
  config::Context context(dir());
  EXPECT_THROW(writeTemplateIfMissing(context, "solution_template.cpp", dir() / "abc/abc.cpp"),
               util::IoError);
}

// Unlike getTemplate, which keeps an edited copy, init overwrites it. Files in the folder that are
// not templates stay.
TEST_F(TemplateStoreTest, InitCopiesReplaceWhatIsThereWithTheBuiltinTexts) {
  writeFile(userCopy("main_template.cpp"), "// an edited copy that init replaces\n");
  writeFile(dir() / "templates/my_notes.txt", "kept");
  writeAllTemplateCopies(dir());

  std::size_t files = 0;
  // Counted in the pristine folder because the user folder also holds my_notes.txt. The expected
  // number has to change whenever a built-in template is added or removed.
  for (const auto& file : fs::directory_iterator(dir() / ".velmo" / "templates")) {
    (void)file;
    ++files;
  }
  EXPECT_EQ(files, 12u);
  for (const BuiltinTemplate& entry : builtinTemplates()) {
    SCOPED_TRACE(entry.name);
    EXPECT_EQ(readFile(userCopy(entry.name)), entry.text);
    EXPECT_EQ(readFile(pristineCopy(entry.name)), entry.text);
  }
  EXPECT_EQ(readFile(dir() / "templates/my_notes.txt"), "kept");

  // This template starts with a UTF-8 byte order mark and ends without a line feed. Both must
  // survive, so the text has to be stored and written byte for byte.
  const std::string props = readFile(userCopy("vs_common.props"));
  EXPECT_EQ(props.substr(0, 3), "\xEF\xBB\xBF");
  EXPECT_EQ(props.back(), '>');
}

TEST_F(TemplateStoreTest, InitCopiesFailOnAFileInThePlaceOfTheTemplatesFolder) {
  writeFile(dir() / "templates", "a file");
  EXPECT_THROW(writeAllTemplateCopies(dir()), util::IoError);
  // The user copies come first: failing on them stops init before the pristine folder is created.
  EXPECT_FALSE(fs::exists(dir() / ".velmo"));
}

}  // namespace
}  // namespace velmo::templates
