/*
 * Exercises Context, which loads configuration files into memory, hands out handles to them and
 * writes changes back on a flush. A set alters memory alone, so the tests compare the values read
 * through a handle with the text on disk. Errors travel in two ways: CommandError is the command's
 * own channel, which catchError intercepts after rolling back the failed step, while IoError
 * passes through every catch. Later tests cover write-back order, expansion of values on reading,
 * and values that must survive a round trip.
 */
#include "velmo/config/context.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "velmo/util/io_error.h"

namespace velmo::config {
namespace {

namespace fs = std::filesystem;
using velmo::test_support::readFile;

class ContextTest : public velmo::test_support::TempDirTest {
 protected:
  // The displayed error of a step that must fail in the command's channel.
  template <typename F>
  static std::string failure(F&& step) {
    try {
      step();
    } catch (const CommandError& error) {
      return describeError(error.error());
    }
    return "no failure";
  }
};

TEST_F(ContextTest, CatchErrorRollsBackTheFailedStep) {
  const fs::path a = write("a.ini", "[s]\nx = 1\n");
  const fs::path b = write("b.ini", "[t]\ny = 2\n");
  Context context(dir());
  const ConfigFileHandle handle = context.readConfigFile(a);
  // Set before the catch, so it belongs to the state that the rollback must restore.
  context.setProp<std::string>(handle, "s", "before", "kept");

  const std::string result = catchError(
      context,
      [&]() -> std::string {
        // The step makes three kinds of change, a file read, an option set and a file created, and
        // the rollback must undo all three.
        context.readConfigFile(b);
        context.setProp<std::string>(handle, "s", "inside", "lost");
        context.createConfigFile(dir() / "c.ini", emptyIniConfig());
        throwMessage("boom");
      },
      [&](const ConfigError& error) {
        EXPECT_EQ(error.kind, ConfigErrorKind::OtherProblem);
        EXPECT_EQ(error.text, "boom");
        EXPECT_EQ(error.location, "");
        // The rollback is finished before the handler starts: b.ini and c.ini are already gone,
        // and "inside" is no longer known.
        EXPECT_EQ(context.configFiles().size(), 1u);
        EXPECT_EQ(context.getProp<std::string>(handle, "s", "before"), "kept");
        EXPECT_EQ(failure([&] { context.getProp<std::string>(handle, "s", "inside"); }),
                  R"t(Config parser error: (NoOption "inside","get (s/inside)"))t");
        // Made after the rollback, so this change outlives the catch.
        context.setProp<std::string>(handle, "s", "handler", "stays");
        return std::string("handled");
      });
  EXPECT_EQ(result, "handled");
  EXPECT_EQ(context.getProp<std::string>(handle, "s", "handler"), "stays");
  EXPECT_TRUE(context.configFiles().at(a).isModified);
  EXPECT_FALSE(context.configFiles().contains(b));
}

TEST_F(ContextTest, NestedCatchesAndRethrownErrors) {
  const fs::path a = write("a.ini", "[s]\n");
  Context context(dir());
  const ConfigFileHandle handle = context.readConfigFile(a);
  const ConfigError original{ConfigErrorKind::NoSection, "t", "get (t/a)"};

  catchError(
      context,
      [&] {
        context.setProp<std::string>(handle, "s", "outer", "1");
        catchError(
            context,
            [&] {
              context.setProp<std::string>(handle, "s", "inner", "1");
              throwError(original);
            },
            [&](const ConfigError& error) {
              context.setProp<std::string>(handle, "s", "innerHandler", "1");
              // Throwing from the inner handler makes the outer step fail in turn, so the outer
              // rollback also discards "innerHandler".
              throwError(error);
            });
      },
      [&](const ConfigError& error) {
        EXPECT_EQ(error.kind, original.kind);
        EXPECT_EQ(error.text, original.text);
        EXPECT_EQ(error.location, original.location);
        // The outer catch began before the first set, so "outer", "inner" and "innerHandler" are
        // all gone, and the modified flag is back to false with them.
        EXPECT_TRUE(context.configFiles().at(a).configParser.sections.at("s").empty());
        EXPECT_FALSE(context.configFiles().at(a).isModified);
      });

  // A handler that succeeds ends the error: the outer catch never sees it.
  bool outerHandlerRan = false;
  catchError(
      context,
      [&] {
        catchError(
            context, [&] { throwMessage(""); },
            [&](const ConfigError& error) { EXPECT_EQ(describeError(error), ""); });
      },
      [&](const ConfigError&) { outerHandlerRan = true; });
  EXPECT_FALSE(outerHandlerRan);
}

TEST_F(ContextTest, UnexpectedFailuresPassEveryCatch) {
  Context context(dir());
  bool handlerRan = false;
  // A missing file raises IoError, not CommandError, so the handler must not run and the exception
  // reaches the caller.
  EXPECT_THROW(catchError(
                   context, [&] { context.readConfigFile(dir() / "missing.ini"); },
                   [&](const ConfigError&) { handlerRan = true; }),
               util::IoError);
  EXPECT_FALSE(handlerRan);
}

TEST_F(ContextTest, EachFileIsReadOnce) {
  const fs::path path = write("velmo.ini", "[core]\nlanguage = cpp\n");
  Context context(dir());
  const ConfigFileHandle first = context.readConfigFile(path);
  context.setProp<std::string>(first, "core", "features", "codelite");
  // Changes the file behind the context's back. The second read must return the entry already
  // held, with the old language and the unsaved features; reading again would lose that edit.
  write("velmo.ini", "[core]\nlanguage = changed on disk\n");
  const ConfigFileHandle second = context.readConfigFile(path);
  EXPECT_EQ(context.getProp<std::string>(second, "core", "language"), "cpp");
  EXPECT_EQ(context.getProp<std::string>(second, "core", "features"), "codelite");

  const fs::path created = dir() / "new.ini";
  IniConfig content = *addSection(emptyIniConfig(), "p");
  context.createConfigFile(created, *setOption(content, "p", "k", "v"));
  // new.ini has not been flushed and is not on disk yet, so this read can succeed only from
  // memory.
  EXPECT_EQ(context.getProp<std::string>(context.readConfigFile(created), "p", "k"), "v");
}

TEST_F(ContextTest, UnreadableFilesAreNotEntered) {
  Context context(dir());
  const fs::path undecodable = write("bad.ini", "[s]\na = \xFF\n");
  EXPECT_EQ(failure([&] { context.readConfigFile(undecodable); }),
            "Cannot decode byte '\\xff': decodeUtf8Safe: Invalid UTF-8 stream");
  const fs::path malformed = write("syntax.ini", "[s]\n[t\n");
  EXPECT_EQ(
      failure([&] { context.readConfigFile(malformed); }),
      R"t(Config parser error: (ParseError "\"(string)\" (line 2, column 3):\nunexpected \"\\n\"\nexpecting \"]\"","lexer"))t");
  // Neither the decoding error nor the syntax error may leave a half-read entry in the map.
  EXPECT_TRUE(context.configFiles().empty());
}

TEST_F(ContextTest, CreateAndFlushMessages) {
  const fs::path path = write("p/problem.ini", "[problem]\nname = x\n");
  Context context(dir());
  const ConfigFileHandle handle = context.readConfigFile(path);
  EXPECT_EQ(failure([&] { context.createConfigFile(path, emptyIniConfig()); }),
            "File " + path.string() + " already exists");
  // The refused creation must not replace the loaded content with the empty configuration.
  EXPECT_EQ(context.getProp<std::string>(handle, "problem", "name"), "x");
  // A handle is just a path and can be built by hand, so it may name a file this context does not
  // hold. Flushing reports that with one message, getting and setting with another.
  EXPECT_EQ(failure([&] { context.flushConfigFile({dir() / "other.ini"}); }),
            "File " + (dir() / "other.ini").string() + " doesn't exist");
  EXPECT_EQ(failure([&] { context.getProp<std::string>({dir() / "other.ini"}, "s", "k"); }),
            "Unknown file handle " + (dir() / "other.ini").string());
  EXPECT_EQ(failure([&] { context.setProp<std::string>({dir() / "other.ini"}, "s", "k", "v"); }),
            "Unknown file handle " + (dir() / "other.ini").string());

  // Flushing writes even an unmodified file, and creates missing directories.
  context.flushConfigFile(handle);
  // The file is written in normal form, not copied: "name = x" becomes "name: x", and a blank line
  // closes the section.
  EXPECT_EQ(readFile(path), "[problem]\nname: x\n\n");
  const fs::path deep = dir() / "x" / "y" / ".velmoproblem" / "config";
  const ConfigFileHandle created = context.createConfigFile(deep, *addSection(IniConfig{}, "s"));
  // A created file counts as modified even before any option is set, so that a flush of all files
  // writes it. Flushing clears the flag.
  EXPECT_TRUE(context.configFiles().at(deep).isModified);
  context.flushConfigFile(created);
  EXPECT_EQ(readFile(deep), "[s]\n\n");
  EXPECT_FALSE(context.configFiles().at(deep).isModified);
}

TEST_F(ContextTest, TemporaryConfigurationIsSharedAndNeverWritten) {
  Context context(dir());
  const ConfigFileHandle temporary = context.openTemporaryConfig();
  // Reading lowers the section name, so the error says "default" although "DEFAULT" was passed.
  EXPECT_EQ(failure([&] { context.getProp<bool>(temporary, "DEFAULT", "have_lock"); }),
            R"t(Config parser error: (NoSection "default","get (default/have_lock)"))t");
  EXPECT_FALSE(getPropWithDefault(context, temporary, "DEFAULT", "have_lock", false));
  // DEFAULT accepts a value without being added first; the set on "core" below fails because that
  // section does not exist.
  context.setProp(temporary, "DEFAULT", "have_lock", true);
  // Opening again gives access to the same store, so the value set through the first handle is
  // visible.
  EXPECT_TRUE(context.getProp<bool>(context.openTemporaryConfig(), "DEFAULT", "have_lock"));
  EXPECT_EQ(failure([&] { context.setProp(temporary, "core", "x", true); }),
            R"t(Config parser error: (NoSection "core","set (core/x)"))t");
  context.flushConfigFiles();
  EXPECT_TRUE(fs::is_empty(dir()));
}

TEST_F(ContextTest, WriteBackOrderAndFailure) {
  std::vector<fs::path> paths = {
      dir() / "z" / "problem.ini", dir() / ".velmo" / "config",
      dir() / "velmo.ini",         dir() / "a" / ".velmoproblem" / "config",
      dir() / "a" / "problem.ini", fs::path()};
  std::sort(paths.begin(), paths.end(), ConfigPathLess());
  // Plain path comparison would put .velmo before velmo.ini, since a dot sorts before letters, and
  // would put folder a before velmo.ini too. The key order places an ini file ahead of the hidden
  // folder beside it, and the workspace's own files ahead of the problem folders.
  EXPECT_EQ(paths, (std::vector<fs::path>{fs::path(), dir() / "velmo.ini",
                                          dir() / ".velmo" / "config", dir() / "a" / "problem.ini",
                                          dir() / "a" / ".velmoproblem" / "config",
                                          dir() / "z" / "problem.ini"}));

  // "b" is a file where a directory is needed: the files before it in key
  // order are written, the ones after it are not.
  const fs::path readOnly = write("read.ini", "# comment kept\n[s]\nk=v\n");
  write("b", "not a directory");
  Context context(dir());
  // Read but not changed, so the flush must skip it; a rewrite would drop the comment and turn
  // "k=v" into "k: v".
  context.readConfigFile(readOnly);
  // Created in the reverse of key order. Writing in creation order would produce c/late.ini before
  // reaching the failure in b, and early.ini would never be written.
  for (const char* name : {"c/late.ini", "b/fails.ini", "early.ini"})
    context.createConfigFile(dir() / name, *addSection(IniConfig{}, "s"));
  EXPECT_THROW(context.flushConfigFiles(), util::IoError);
  EXPECT_EQ(readFile(dir() / "early.ini"), "[s]\n\n");
  EXPECT_FALSE(fs::exists(dir() / "c"));
  EXPECT_EQ(readFile(readOnly), "# comment kept\n[s]\nk=v\n");
}

TEST_F(ContextTest, RunWritesOnlyAfterSuccess) {
  const fs::path path = write("velmo.ini", "[core]\nlanguage = cpp\n");
  // The error comes back as a value, and the changes made before it are dropped with the context:
  // the old text stays and the new folder is never made.
  const std::optional<ConfigError> failed = runVelmoM(dir(), [&](Context& context) {
    context.setProp<std::string>(context.readConfigFile(path), "core", "language", "cs");
    context.createConfigFile(dir() / "new" / "file.ini", emptyIniConfig());
    throwMessage("stop");
  });
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->text, "stop");
  EXPECT_EQ(readFile(path), "[core]\nlanguage = cpp\n");
  EXPECT_FALSE(fs::exists(dir() / "new"));

  // Sets an unusual mode, so that replacing the file with a fresh one of default permissions would
  // show up in the check below.
  ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
  const std::optional<ConfigError> succeeded = runVelmoM(dir(), [&](Context& context) {
    context.setProp<std::string>(context.readConfigFile(path), "core", "language", "cs");
  });
  EXPECT_FALSE(succeeded);
  EXPECT_EQ(readFile(path), "[core]\nlanguage: cs\n\n");
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // velmo.ini is the one entry left, so the write leaves no temporary or lock file beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir()), fs::directory_iterator()), 1);
}

TEST_F(ContextTest, ReadViewHasTheRootAndExpands) {
  // The root given to the context overrides velmoroot in DEFAULT, but a section's own velmoroot
  // wins over both. "Language" and "language" are the same option once lowered, and the later line
  // gives the value, cpp.
  const fs::path path = write("velmo.ini",
                              "[DEFAULT]\n"
                              "velmoroot = from file\n"
                              "shared = d\n"
                              "[core]\n"
                              "include = %(velmoRoot)s/lib\n"
                              "Language = upper\n"
                              "language = cpp\n"
                              "port = 8080\n"
                              "bad = 100%\n"
                              "[own]\n"
                              "velmoroot = mine\n");
  const auto read = [&](const fs::path& root, std::string_view section, std::string_view key) {
    Context context(root);
    const ConfigFileHandle handle = context.readConfigFile(path);
    // Throws the value just read as a message, so values and errors come back through the same
    // string and can be compared alike.
    return failure([&] { throwMessage(context.getProp<std::string>(handle, section, key)); });
  };
  EXPECT_EQ(read("/data/ws", "core", "include"), "/data/ws/lib");
  // The root is inserted as text without tidying: "/data/ws/" followed by "/lib" keeps both
  // slashes.
  EXPECT_EQ(read("/data/ws/", "core", "include"), "/data/ws//lib");
  // The root can be read even from a section that does not exist, and the case of the option name
  // does not matter.
  EXPECT_EQ(read("/data/ws", "nowhere", "VELMOROOT"), "/data/ws");
  EXPECT_EQ(read("/data/ws", "OWN", "velmoRoot"), "mine");
  // The root is a path, not configuration text: whatever it holds reads back.
  for (const std::string root : {"/data/pc%t/ws", "/data/%(core)s", "/data/50%%", "/data/a\rb"}) {
    EXPECT_EQ(read(root, "core", "include"), root + "/lib");
    EXPECT_EQ(read(root, "nowhere", "velmoRoot"), root);
  }
  EXPECT_EQ(read("/data/ws", "Core", "LANGUAGE"), "cpp");
  EXPECT_EQ(read("/data/ws", "DEFAULT", "shared"), "d");
  // A missing option in DEFAULT is reported as a missing section, not as a missing option.
  EXPECT_EQ(read("/data/ws", "DEFAULT", "none"),
            R"t(Config parser error: (NoSection "default","get (default/none)"))t");
  EXPECT_EQ(
      read("/data/ws", "core", "bad"),
      R"t(Config parser error: (InterpolationError "\"core/bad\" (line 1, column 4):\nunexpected end of input\nexpecting \"%(\"","interpolatingAccess"))t");

  Context context("/data/ws");
  const ConfigFileHandle handle = context.readConfigFile(path);
  EXPECT_EQ(context.getProp<std::int64_t>(handle, "core", "port"), 8080);
  EXPECT_EQ(failure([&] { context.getProp<std::int64_t>(handle, "core", "language"); }),
            "Couldn't parse option cpp");
  // The default covers an absent option or section. A value that is present but can't be parsed or
  // expanded still fails, so a broken setting is not hidden by the default.
  EXPECT_EQ(getPropWithDefault<std::int64_t>(context, handle, "core", "missing", 7), 7);
  EXPECT_EQ(getPropWithDefault<std::int64_t>(context, handle, "gone", "missing", 8), 8);
  EXPECT_EQ(
      failure([&] { getPropWithDefault<std::int64_t>(context, handle, "core", "language", 1); }),
      "Couldn't parse option cpp");
  EXPECT_EQ(failure([&] {
              getPropWithDefault<std::string>(context, handle, "core", "bad", "");
            }).substr(0, 40),
            "Config parser error: (InterpolationError");
  EXPECT_FALSE(context.configFiles().at(path).isModified);
}

TEST_F(ContextTest, SetPropValuesReadBackUnchanged) {
  const fs::path path = write("velmo.ini", "[core]\n");
  struct Case {
    std::string value;
    std::string readBack;
  };
  // Percent signs must come back unexpanded. A carriage return, alone or before a line feed,
  // becomes a single line feed, so "a\rb" reads back as "a\nb".
  const std::vector<Case> cases = {
      {"100%", "100%"}, {"%(velmoRoot)s", "%(velmoRoot)s"},
      {"50%%", "50%%"}, {"line1\nline2", "line1\nline2"},
      {"a\rb", "a\nb"}, {"x\r\n[evil]\r\ninjected = 1", "x\n[evil]\ninjected = 1"},
  };
  for (const Case& c : cases) {
    Context context(dir());
    const ConfigFileHandle handle = context.readConfigFile(path);
    context.setProp<std::string>(handle, "core", "value", c.value);
    // The line ends are already normalised in memory, so a value reads the same before the flush
    // as it does from the file in the second context.
    EXPECT_EQ(context.getProp<std::string>(handle, "core", "value"), c.readBack) << c.value;
    context.flushConfigFiles();

    Context later(dir());
    const ConfigFileHandle again = later.readConfigFile(path);
    EXPECT_EQ(later.getProp<std::string>(again, "core", "value"), c.readBack) << c.value;
    // A value line that looks like a header must stay inside the value; if "[evil]" became a
    // section, the count would be three.
    EXPECT_EQ(later.configFiles().at(path).configParser.sections.size(), 2u) << readFile(path);
  }
}

TEST_F(ContextTest, SetPropUsesTheSectionAsPassed) {
  const fs::path path = write("velmo.ini", "[core]\nlanguage = cpp\n");
  Context context(dir());
  const ConfigFileHandle handle = context.readConfigFile(path);
  // Setting does not lower the section name as getting does, so "Core" is not found even though
  // "core" exists. The option name is lowered, as "Problem" shows below.
  EXPECT_EQ(failure([&] { context.setProp<std::string>(handle, "Core", "Key", "v"); }),
            R"t(Config parser error: (NoSection "Core","set (Core/Key)"))t");
  EXPECT_FALSE(context.configFiles().at(path).isModified);
  context.setProp<std::string>(handle, "core", "language", "cpp");
  // Setting an option to the value it already has still marks the file as modified.
  EXPECT_TRUE(context.configFiles().at(path).isModified);
  context.setProp<std::string>(handle, "core", "Problem", "a");
  context.setProp(handle, "DEFAULT", "use_lock", false);
  context.setProp(handle, "core", "port", std::int64_t{-1});
  context.setProp(handle, "core", "precision", 1e-9);
  context.setProp(handle, "core", "features", std::vector<std::string>{"codelite", "x"});
  context.flushConfigFiles();
  // DEFAULT comes first and options are sorted by name, whatever order they were set in. The typed
  // values have fixed text forms: false is "no", 1e-9 is "1.0e-9", and a list is joined by commas
  // without spaces.
  EXPECT_EQ(readFile(path),
            "[DEFAULT]\nuse_lock: no\n\n"
            "[core]\nfeatures: codelite,x\nlanguage: cpp\nport: -1\nprecision: 1.0e-9\n"
            "problem: a\n\n");
}

}  // namespace
}  // namespace velmo::config
