/*
 * Checks which problem names and file names are accepted, and the exact text of the refusals,
 * mostly through tables of input and expected verdict that a loop runs row by row. Two strengths
 * of rule are contrasted: a new name must be visible, portable and free of collisions, while a
 * folder that already exists needs only to survive the state file and not be an entry the
 * workspace root keeps for itself. Plain tests pass strings to predicates; the fixture tests first
 * build real folders under root_, since those functions look at the disk. Loops add the input to
 * the failure message where the row would otherwise be hard to find.
 */
#include "velmo/config/problem_identifier.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "support/invisible_characters.h"
#include "support/workspace_fixture.h"
#include "velmo/config/context.h"
#include "velmo/config/workspace_state.h"
#include "velmo/util/text_file.h"

namespace velmo::config {
namespace {

namespace fs = std::filesystem;

// The id is a std::string and not a C string because rows carry a NUL byte or bytes that are not
// UTF-8; accepted is the verdict expected from whichever function the test calls.
struct IdCase {
  std::string id;
  bool accepted;
};

// A backslash is an ordinary character here, so "a\\b" is one folder, while a slash would make two
// levels. The empty name and "." would mean the root itself.
TEST(ProblemIdFromStateFileTest, NamesOneFolderDirectlyBelowTheRoot) {
  // The NUL row needs its explicit length of 3: built from the literal alone, the string would end
  // at the NUL and become "a", which is accepted.
  const IdCase cases[] = {
      {"A", true},   {"a b", true},  {"a.b", true}, {"a\\b", true},
      {"-x", true},  {".hid", true}, {"", false},   {".", false},
      {"..", false}, {"a/b", false}, {"/a", false}, {std::string("a\0b", 3), false},
  };
  for (const IdCase& c : cases) EXPECT_EQ(namesFolderInRoot(c.id), c.accepted) << c.id;
}

// Only the round trip through the file matters here, so a zero-width space or a percent sign
// passes. After a newline the next character decides: "a\nb" comes back whole, "a\n b" does not.
// The last two rows are not UTF-8, since each ends in a lead byte without its continuation bytes.
TEST(ProblemIdFromStateFileTest, ReadsBackOnlyWhatTheFileKeepsAsItIs) {
  const IdCase cases[] = {
      {"A", true},       {"a b", true},           {"café", true},     {"a\tb", true},
      {"a%b", true},     {"%(velmoRoot)s", true}, {"#a", true},       {"a: b", true},
      {"-x", true},      {".hid", true},          {"a\u200bb", true}, {" lead", false},
      {"trail ", false}, {"\tlead", false},       {"a\nb", true},     {"a\n b", false},
      {"a\rb", false},   {"caf\xe9", false},      {"\xc3", false},
  };
  for (const IdCase& c : cases) EXPECT_EQ(readsBackFromStateFile(c.id), c.accepted) << c.id;
}

// Stricter than the state file's rule: "a%b", "a\tb" and "a\\b" are refused here although the
// tables above accept them. Reserved words count only as the whole name, so "submission" is
// refused and "submission2" is accepted. U+2027 passes while its neighbour U+2028 does not, which
// pins the edge of the refused range.
TEST(ProblemIdFromPageTest, NamesOneFolderThatSurvivesTheConfigurationFiles) {
  const IdCase cases[] = {
      {"A", true},
      {"a b", true},
      {"a.b", true},
      {"Задача", true},
      {"...", false},
      {"", false},
      {".", false},
      {"..", false},
      {"a/b", false},
      {"a\\b", false},
      {"a\tb", false},
      {"a\x7f", false},
      {" a", false},
      {"a ", false},
      {"a\u00a0", false},
      {"a%b", false},
      {std::string("a\0b", 3), false},
      {"caf\xe9", false},
      {"main", false},
      {"submission", false},
      {"velmo_archive", false},
      {"submission2", true},
      {"velmo_archive2", true},
      {"gcjA. Sum", true},
      {"timus1000\n", false},
      {"\u3000a", false},
      // Reordering and line-breaking controls: "abc\u202Egpj.exe" shows as
      // "abcexe.jpg".
      {"abc\u202Egpj.exe", false},
      {"a\u202Ab", false},
      {"a\u2066b\u2069", false},
      {"a\u2068b", false},
      {"a\u2028b", false},
      {"a\u2029b", false},
      {"a\u2029", false},
      // Unassigned, but kept invisible by the standard: ICU counts it.
      {"a\u2065b", false},
      {"a\u206Ab", false},
      {"a\u2027b", true},
  };
  for (const IdCase& c : cases) {
    // Both entrances get the same row, so a rule changed in one and not in the other fails here.
    EXPECT_EQ(isProblemIdFromPage(c.id), c.accepted) << c.id;
    EXPECT_EQ(isProblemIdFromRequest(c.id), c.accepted) << c.id;
  }
}

// The sources of a new problem's name: the command line, a page and a
// request.
TEST(NewProblemIdFromEverySourceTest, NamesThatShowOrStoreAsOthersOrTakeTheRootsFilesAreRefused) {
  // The two length rows do different work: maxProblemIdBytes() + 1 tests the boundary wherever it
  // lies, and the literal 250 fails if the limit itself is ever raised to 250 or more.
  const std::string refused[] = {
      std::string(250, 'x'),
      std::string(maxProblemIdBytes() + 1, 'x'),
      "E\u009b2J\u009b31mRED",  // the 8-bit CSI
      "\u009bA",
      "a\u0085b",  // next line
      "a\u0080",
      "a\u009f",
      "a\u200bb",  // zero-width space
      "a\u200fb",
      "\ufeffa",   // byte-order mark
      "a\u00adb",  // soft hyphen
      "a\u061cb",
      "submission.cpp",
      "SUBMISSION.CPP",
      "submission.cs",
      "VELMO.INI",
      "velmo.workspace",
      "cpplib",
      "Include",
      "templates",
      "velmo_archive",
      ".velmo",
      ".velmo.init",
      ".git",
      ".a",
      "-rf",
      "-",
      " lead",
      "trail ",
      "a\nb",
      "a\rb",
      "a\tb",
      "a\x1b[31m",
      "main",
      "Main",
      "SUBMISSION",
  };
  for (const std::string& id : refused) {
    EXPECT_FALSE(isProblemIdFromPage(id)) << id;
    EXPECT_FALSE(isProblemIdFromRequest(id)) << id;
    // The command line takes a narrower set of characters than a page does, but it must refuse
    // everything in this table as well.
    EXPECT_FALSE(isNewProblemIdFromCommandLine(id)) << id;
  }
}

// The folders that checkout and the per-problem commands meet: each exists
// and holds a problem.ini, so a refusal is the rule's and not a missing
// problem's.
class IdentifierFromEverySourceTest : public test_support::WorkspaceFixture {
 protected:
  // These three are made in the exact spelling the tool uses, so a row such as "Include" creates a
  // second folder beside "include" on a file system that keeps case apart.
  void SetUp() override {
    WorkspaceFixture::SetUp();
    for (const char* entry : {"include", "cpplib", "templates"}) fs::create_directories(dir(entry));
  }
  // Creates the folder and its problem.ini first, then asks for it, so false means that the name
  // was refused. Calling it changes the workspace: the folder stays for the later rows of the same
  // test.
  bool canCheckOut(const std::string& id) {
    // With an error code, a name the file system won't take does not throw; the function under
    // test still gets to judge it.
    std::error_code error;
    fs::create_directories(root_ / id, error);
    if (!error && fs::is_directory(root_ / id)) write(root_ / id / "problem.ini", "");
    return findProblemToCheckOut(root_, id).has_value();
  }
};

// Names refused for a new problem are accepted here when their folder exists. The name of 250
// bytes shows the difference: it fits the usual limit of 255 for one file name on Linux, yet
// leaves too little room for the files a new problem would need.
TEST_F(IdentifierFromEverySourceTest, AnExistingFolderIsReachableUnlessItIsTheRootsOwnEntry) {
  const IdCase cases[] = {
      // Refused for a new problem, but a folder that is there stays reachable
      // (this file system keeps letter case apart: Include is not include).
      {"-x", true},
      {".hid", true},
      {"Include", true},
      {"Templates", true},
      {"CppLib", true},
      {"VELMO.INI", true},
      {"Velmo_Archive", true},
      {"a\tb", true},
      {"a\u200bb", true},
      {"E\u009b2J", true},
      {std::string(250, 'x'), true},
      // The root's own entries, and what the state file would not give back.
      {"include", false},
      {"cpplib", false},
      {"templates", false},
      {"velmo_archive", false},
      {".velmo", false},
      {" lead", false},
      {"trail ", false},
      {"a\nb", true},
      {"a\n b", false},
      {"a\rb", false},
      {"caf\xe9", false},
  };
  for (const IdCase& c : cases) EXPECT_EQ(canCheckOut(c.id), c.accepted) << c.id;
}

TEST_F(IdentifierFromEverySourceTest, AnotherSpellingOfARootEntryIsRefusedWhereItIsTheSameFolder) {
  // What a file system that ignores letter case does, made with a link.
  fs::create_directory_symlink("include", dir("INCLUDE"));
  // Written through include itself, so that INCLUDE leads to a folder with a problem.ini and the
  // refusal can only come from the two being the same folder. In the test above, Include is a
  // folder of its own and is accepted.
  write(dir("include") / "problem.ini", "");
  EXPECT_FALSE(canCheckOut("INCLUDE"));
  EXPECT_EQ(existingProblemRefusal(root_, "INCLUDE"),
            "INCLUDE is not a problem: velmo keeps its own include in the workspace root");
}

// An empty optional means that there is nothing to object to, not that the problem exists:
// "group/inner" gives one in the loop before its folder is made.
TEST_F(IdentifierFromEverySourceTest, ARefusalOfAnExistingFolderSaysWhy) {
  // For a path below the archive the message names the first component only. Bytes that would
  // spoil the output are written as escapes, so a newline shows as \\x0a and the stray byte as
  // \\xe9. The two spaces in "Problem  lead" are the message's own and the one that begins the
  // name.
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"include", "include is not a problem: velmo keeps its own include in the workspace root"},
      {"velmo_archive/2024-01-01/p",
       "velmo_archive is not a problem: velmo keeps archived problems in velmo_archive"},
      {".velmo", ".velmo is not a problem: velmo keeps its own .velmo in the workspace root"},
      {" lead",
       "Problem  lead can't be named in .velmo/config: the file would not give its name back as "
       "it is (white space at either end, a line break)"},
      {"a\n b",
       "Problem a\\x0a b can't be named in .velmo/config: the file would not give its name back "
       "as it is (white space at either end, a line break)"},
      {"caf\xe9", "Problem caf\\xe9 can't be named in .velmo/config: its name is not valid UTF-8"},
      {"group/inner", std::nullopt},
      {"-x", std::nullopt},
      {"", std::nullopt},
      {"..", std::nullopt},
      {"p/..", std::nullopt},
  };
  for (const auto& [id, message] : cases)
    EXPECT_EQ(existingProblemRefusal(root_, id), message) << id;
  // The folder now exists with a problem.ini, so what is refused below is its depth: an active
  // problem must sit directly in the root. The same name passed existingProblemRefusal in the
  // loop, which has no such rule.
  fs::create_directories(dir("group/inner"));
  write(dir("group/inner") / "problem.ini", "");
  EXPECT_EQ(activeProblemRefusal(root_, "tmp/outside"), std::nullopt);
  EXPECT_EQ(activeProblemRefusal(root_, "group/inner"),
            "Problem group/inner can't be the active problem: its folder is not directly in the "
            "workspace root");
  // A path that climbs out of the workspace gets no message from this function, and neither does
  // "tmp/outside", for which no folder was made.
  EXPECT_EQ(activeProblemRefusal(root_, "../x"), std::nullopt);
}

// The counterpart of the refused table: each name passes the page, the request and checkout, so a
// problem that can be created can also be reached afterwards. The row of exactly
// maxProblemIdBytes() bytes is the last accepted length, and "a.git" shows that a dot is refused
// only at the start.
TEST_F(IdentifierFromEverySourceTest, OrdinaryNamesAreAccepted) {
  const std::pair<std::string, bool> cases[] = {
      // The name, and whether `problem <name>` (ASCII letters, digits, "_" and
      // "-" only) takes it too.
      {"A", true},        {"cf1234A", true},
      {"a-b_c", true},    {"submission_cpp", true},
      {"cpplib-2", true}, {std::string(maxProblemIdBytes(), 'x'), true},
      {"Задача", false},  {"日本語", false},
      {"café", false},    {"gcjA. Sum", false},
      {"a.git", false},   {"a-", true},
  };
  for (const auto& [id, fromCommandLine] : cases) {
    EXPECT_EQ(newProblemIdFault(id), std::nullopt) << id;
    EXPECT_TRUE(isProblemIdFromPage(id)) << id;
    EXPECT_TRUE(isProblemIdFromRequest(id)) << id;
    // Compared with the row's flag and not simply expected to be true, because spaces, dots and
    // letters outside ASCII are fine for a page but not for the command line.
    EXPECT_EQ(isNewProblemIdFromCommandLine(id), fromCommandLine) << id;
    EXPECT_TRUE(canCheckOut(id)) << id;
  }
}

// The longest identifier still leaves room for every file named after it and
// for the temporary name each is written through.
TEST_F(IdentifierFromEverySourceTest, TheLongestIdentifiersFilesCanBeWritten) {
  // The longest suffix below is "_test.cpp" with 9 bytes, so the longest file name tried has
  // maxProblemIdBytes() + 9 bytes, before whatever the temporary name adds. Raising the limit
  // without counting both makes the write throw.
  const std::string id(maxProblemIdBytes(), 'x');
  fs::create_directories(root_ / id);
  for (const std::string& name :
       {id + ".cpp", id + ".cs", id + "_test.cpp", id + "_test.cs", id + ".project"}) {
    // The failure message gives the length, which is what matters here; the name itself is a long
    // run of x.
    EXPECT_NO_THROW(util::writeTextFile(root_ / id / name, "x")) << name.size();
  }
}

// A name that checkout accepts is stored in the state file and read back by
// the next command: it must come back as it went in.
TEST_F(IdentifierFromEverySourceTest, AcceptedNamesReadBackFromTheStateFileAsThemselves) {
  // The accepted rows hold what an INI reader could take for syntax: comment signs, the separators
  // "=" and ":", a section header and percent interpolation. "a  b" checks that inner spaces are
  // not collapsed.
  const IdCase cases[] = {
      {"a b", true},
      {"a  b", true},
      {"a%b", true},
      {"%(velmoRoot)s", true},
      {"a%%", true},
      {"a\\b", true},
      {"#a", true},
      {";a", true},
      {"a=b", true},
      {"a: b", true},
      {"[a]", true},
      {"a\u00a0b", true},
      {"café", true},
      // Trimmed, joined or cut by the file format.
      {" lead", false},
      {"trail ", false},
      {"\ta", false},
      {"a\n b", false},
      {"a\n#b", false},
      {"a\rb", false},
  };
  for (const IdCase& c : cases) {
    EXPECT_EQ(canCheckOut(c.id), c.accepted) << c.id;
    // A refused name must never reach the state file, so there is nothing to read back.
    if (!c.accepted) continue;
    {
      // The block ends this context before the next one is built. Without the flush and a fresh
      // context, the check would see the value held in memory and prove nothing about the file.
      config::Context context(root_);
      setActiveProblem(context, c.id);
      context.flushConfigFiles();
    }
    config::Context next(root_);
    // The same root serves all rows, so this also shows that the new name replaced the one stored
    // by the row before.
    EXPECT_EQ(getActiveProblem(next), c.id);
  }
}

// The letters and digits are ASCII only: "é" and the Arabic digit "٣" would pass a test that asks
// Unicode what is alphanumeric. "Main" has allowed characters and still fails, because it is
// reserved.
TEST(NewProblemIdFromCommandLineTest, AllowsAsciiLettersDigitsUnderscoreAndHyphen) {
  const IdCase cases[] = {
      {"abc_1-X", true},        {"", false},     {"main", false}, {"submission", false},
      {"velmo_archive", false}, {"Main", false}, {"a.b", false},  {"a b", false},
      {"a/b", false},           {"..", false},   {"é", false},    {"٣", false},
      {"a\\b", false},
  };
  for (const IdCase& c : cases) {
    EXPECT_EQ(isNewProblemIdFromCommandLine(c.id), c.accepted) << c.id;
  }
}

// Where the characters are ones the command line always took, the refusal
// says which rule refused the name; otherwise it keeps its long-standing text.
TEST(NewProblemIdFromCommandLineTest, TheRefusalNamesItsReason) {
  // One byte over the limit, to pair with the check after the loop, where exactly
  // maxProblemIdBytes() bytes give no refusal.
  const std::string tooLong(maxProblemIdBytes() + 1, 'x');
  const std::string notRecognized =
      " is not recognized as a supported URL. To create an empty problem, input a valid problem "
      "ID (a string of alphanumeric characters)";
  // Characters are judged before the more specific rules: ".x" also breaks the rule against a
  // leading dot, but since a dot is not a command line character it gets the general text. "-x"
  // has only allowed characters and so gets its own reason.
  const std::pair<std::string, std::string> cases[] = {
      {tooLong, "Problem ID " + tooLong + " can't be used: it is longer than " +
                    std::to_string(maxProblemIdBytes()) +
                    " bytes, too long for the file names made from it"},
      {"-x", "Problem ID -x can't be used: it begins with \"-\", which commands read as an option"},
      {"", "A problem ID can't be empty: it would name the workspace root"},
      {"Include",
       "Problem ID Include is reserved: velmo keeps its own include in the workspace root"},
      {"Main", "Problem ID Main is reserved: velmo writes its own main.cpp"},
      {".x", ".x" + notRecognized},
      {"a b", "a b" + notRecognized},
      {"é", "é" + notRecognized},
  };
  for (const auto& [text, message] : cases) {
    EXPECT_EQ(newProblemIdFromCommandLineRefusal(text), message) << text;
  }
  EXPECT_EQ(newProblemIdFromCommandLineRefusal(std::string(maxProblemIdBytes(), 'x')),
            std::nullopt);
}

// Slashes and backslashes come off both ends in any mixture: "//\\A/\\/" loses three characters on
// each side and leaves "A". Inner ones and outer spaces stay, so later checks can still refuse
// them. An argument of slashes alone becomes empty.
TEST(TrimProblemIdFromCommandLineTest, RemovesOuterSlashesAndBackslashesOnly) {
  const std::pair<std::string, std::string> cases[] = {
      {"A", "A"},         {"A/", "A"},    {"/A", "A"},        {"\\A\\", "A"},
      {"//\\A/\\/", "A"}, {"a/b", "a/b"}, {"/a\\b/", "a\\b"}, {"/", ""},
      {"\\/", ""},        {"", ""},       {" a ", " a "},
  };
  for (const auto& [argument, trimmed] : cases) {
    EXPECT_EQ(trimProblemIdFromCommandLine(argument), trimmed);
  }
}

class FindProblemFromCommandLineTest : public test_support::WorkspaceFixture {
 protected:
  // Each folder differs from a proper problem in one respect, so a wrong verdict points to one
  // rule. The tests rely on these names, and on p being the only plain problem directly in the
  // root.
  void SetUp() override {
    WorkspaceFixture::SetUp();
    makeProblem("p", "file,stdin,stdout");
    makeProblem("group/inner", "file,stdin,stdout");
    // Here problem.ini is a directory, so checking only that something of that name exists would
    // wrongly accept it.
    fs::create_directories(dir("dironly") / "problem.ini");
    // Has a .velmoproblem entry but no problem.ini, which is not enough to count as a problem.
    fs::create_directories(dir("noini") / ".velmoproblem");
    makeProblem("caf\xe9", "file,stdin,stdout");
    for (const std::string& id :
         {std::string(".hidden"), std::string("-x"), std::string("Cpplib"), std::string("cpplib/x"),
          std::string("a\u009bb"), std::string(250, 'x')}) {
      fs::create_directories(dir(id));
      write(dir(id) / "problem.ini", "");
    }
    // Joined as text and not with "/", which makes it a sibling of the workspace; "/" would have
    // put it inside.
    outside_ = root_.string() + "_outside";
    fs::create_directories(outside_ / "x");
    write(outside_ / "x" / "problem.ini", "");
    // Both links lead to folders that hold a problem.ini. Only the place they lead to differs, so
    // "escape" must be refused and "alias", which stays in the workspace, accepted.
    fs::create_directory_symlink(outside_ / "x", dir("escape"));
    fs::create_directory_symlink(dir("p"), dir("alias"));
    // Gives the root itself a problem.ini, so that "" and "p/..", which both come down to the
    // root, can't be refused merely for lacking one.
    write(root_ / "problem.ini", "");
  }
  void TearDown() override {
    // Lies beside the workspace, so removing the workspace would not remove it.
    fs::remove_all(outside_);
    WorkspaceFixture::TearDown();
  }
  // A sibling of the workspace whose folder x is a complete problem, used to try to reach out of
  // the root by link and by "..".
  fs::path outside_;
};

TEST_F(FindProblemFromCommandLineTest, AcceptsOnlyProblemsInsideTheWorkspace) {
  // Climbs out of the root and into the sibling, where a real problem waits, so the refusal is
  // about the location and not about a missing folder.
  const std::string outsideName = "../" + outside_.filename().string() + "/x";
  // A path is refused for its form even when it would lead to a problem: "./p" fails although p
  // exists. Names unfit for a new problem are accepted, since this function asks only where the
  // folder is and what it holds.
  const IdCase cases[] = {
      {"p", true},
      {"group/inner", true},
      {"group\\..\\p", false},
      {"alias", true},
      {"missing", false},
      {"dironly", false},
      {"noini", false},
      {"escape", false},
      {outsideName, false},
      {"p/..", false},
      {"./p", false},
      {"", false},
      // Whether the name may be used is existingProblemRefusal's question.
      {"caf\xe9", true},
      {".hidden", true},
      {"-x", true},
      {"Cpplib", true},
      {"cpplib/x", true},
      {"a\u009bb", true},
      // A name too long for a new problem's files is still a folder to archive.
      {std::string(250, 'x'), true},
  };
  for (const IdCase& c : cases) {
    EXPECT_EQ(findProblemFromCommandLine(root_, c.id).has_value(), c.accepted) << c.id;
  }
}

// Like IdCase, but for file names: valid is true when a page may use the text as a file name in
// the problem's folder.
struct Case {
  std::string text;
  bool valid;
};

TEST(ReservedProblemIdTest, SaysWhatTheToolKeepsUnderTheName) {
  const std::pair<std::string, std::string> cases[] = {
      {"main", "Problem ID main is reserved: velmo writes its own main.cpp"},
      {"submission", "Problem ID submission is reserved: velmo writes its own submission.cpp"},
      {"velmo_archive",
       "Problem ID velmo_archive is reserved: velmo keeps archived problems in velmo_archive"},
  };
  for (const auto& [id, message] : cases) {
    EXPECT_TRUE(isReservedProblemId(id)) << id;
    EXPECT_EQ(reservedProblemIdMessage(id), message);
  }
  // Near misses, one character more or less than a reserved name or only a part of it, so matching
  // by prefix or by substring would fail here.
  for (const char* id : {"main2", "velmo_archiv", "velmo", "archive", "submission.c", "cpplib2"}) {
    EXPECT_FALSE(isReservedProblemId(id)) << id;
  }
}

// The message repeats the name as it was typed but gives the tool's own entry in its real
// spelling: "Submission.CS" is refused because of submission.cs.
TEST(ReservedProblemIdTest, EveryReservedNameIsReservedWhateverItsLetterCase) {
  const std::pair<std::string, std::string> cases[] = {
      // On a file system that ignores case, Main.cpp is the stream's main.cpp.
      {"Main", "Problem ID Main is reserved: velmo writes its own main.cpp"},
      {"SUBMISSION", "Problem ID SUBMISSION is reserved: velmo writes its own submission.cpp"},
      {"VELMO_ARCHIVE",
       "Problem ID VELMO_ARCHIVE is reserved: velmo keeps archived problems in velmo_archive"},
      {"submission.cpp",
       "Problem ID submission.cpp is reserved: velmo writes its own submission.cpp"},
      {"Submission.CS", "Problem ID Submission.CS is reserved: velmo writes its own submission.cs"},
      {"cpplib", "Problem ID cpplib is reserved: velmo keeps its own cpplib in the workspace root"},
      {"Include",
       "Problem ID Include is reserved: velmo keeps its own include in the workspace root"},
      {"TEMPLATES",
       "Problem ID TEMPLATES is reserved: velmo keeps its own templates in the workspace root"},
      {"velmo.ini",
       "Problem ID velmo.ini is reserved: velmo keeps its own velmo.ini in the workspace root"},
      {"Velmo.Workspace",
       "Problem ID Velmo.Workspace is reserved: velmo keeps its own "
       "velmo.workspace in the workspace root"},
  };
  for (const auto& [id, message] : cases) {
    EXPECT_TRUE(isReservedProblemId(id)) << id;
    EXPECT_EQ(reservedProblemIdMessage(id), message);
  }
}

// F11 is the identifier of the problem the file would belong to. A ".." is refused anywhere in the
// name, even in "a..b", and so is a comma. The stream names match by exact case, so "Stdin" is an
// ordinary file.
TEST(FileNameFromPageTest, IsAPlainNameInTheProblemFolder) {
  const Case cases[] = {
      {"input.txt", true},
      {"Input.TXT", true},
      {"a b.txt", true},
      {"вход.txt", true},
      {"in", true},
      {"", false},
      {".", false},
      {"..", false},
      {"../in", false},
      {"a..b", false},
      {"/etc/passwd", false},
      {"a\\b", false},
      {"a,b", false},
      {" input.txt", false},
      {"input.txt\n", false},
      {"a\tb", false},
      {std::string("a\0b", 3), false},
      {"in\u202Etxt.exe", false},
      {"in\u2067.txt", false},
      {"in\u2028.txt", false},
      {"in\u009b31m.txt", false},
      {"in\u0085.txt", false},
      {"in\u200b.txt", false},
      {"\ufeffin.txt", false},
      {"in\u00ad.txt", false},
      // problem.ini reads these back as the standard streams.
      {"stdin", false},
      {"stdout", false},
      {"Stdin", true},
      {"stdin.txt", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isFileNameFromPage(c.text, "F11"), c.valid) << c.text;
    EXPECT_EQ(isFileNameFromRequest(c.text, "F11"), c.valid) << c.text;
  }
}

TEST(FileNameFromPageTest, NoneOfTheProblemsOwnFiles) {
  // Test case files are "case", a number from 1 up without leading zeros, then ".in" or ".out":
  // case1.in and case10.in are taken, case0.in, case01.out and case-1.in are free. The number with
  // 30 digits would overflow a 64-bit integer, so it must be matched as digits and not converted.
  const Case cases[] = {
      {"F11.cpp", false},
      {"F11.cs", false},
      {"F11_test.cpp", false},
      {"F11_test.cs", false},
      {"F11.project", false},
      {"main.cpp", false},
      {"main.cs", false},
      {"submission.cpp", false},
      {"submission.cs", false},
      {"topcoder_serialize.h", false},
      {"problem.ini", false},
      {".velmoproblem", false},
      {".velmo-incomplete", false},
      {"Release", false},
      {"Debug", false},
      {"case1.in", false},
      {"case1.out", false},
      {"case10.in", false},
      {"case123456789012345678901234567890.out", false},
      // A folder that ignores letter case holds one file for both.
      {"f11.CPP", false},
      {"MAIN.cpp", false},
      {"Problem.INI", false},
      {"CASE2.OUT", false},
      {"debug", false},
      {"F11.in", true},
      {"F11.out", true},
      {"F11.txt", true},
      {"F11.cpp.txt", true},
      {"F1.cpp", true},
      {"G11.cpp", true},
      {"main.c", true},
      {"case.in", true},
      {"case0.in", true},
      {"case01.out", true},
      {"case1.ans", true},
      {"case1.in.txt", true},
      {"case-1.in", true},
      {"xcase1.in", true},
      {"problem.txt", true},
      {"velmoproblem", true},
      {"submission.txt", true},
  };
  for (const Case& c : cases) {
    // In this table a name is refused exactly when the folder already has a use for it, so the two
    // verdicts must be opposites.
    EXPECT_EQ(isProblemFolderEntry(c.text, "F11"), !c.valid) << c.text;
    EXPECT_EQ(isFileNameFromPage(c.text, "F11"), c.valid) << c.text;
    EXPECT_EQ(isFileNameFromRequest(c.text, "F11"), c.valid) << c.text;
  }
  // The entries named after the problem follow its identifier, whatever its letters.
  EXPECT_FALSE(isFileNameFromPage("Задача.cpp", "задача"));
  // The identifier itself holds a dot and a space, so the name can't be split at its first dot to
  // find the part to compare.
  EXPECT_FALSE(isFileNameFromPage("gcjA. Sum_test.cs", "gcjA. Sum"));
  // The same file name is free when the problem is F12: what is refused depends on the identifier
  // passed in.
  EXPECT_TRUE(isFileNameFromPage("F11.cpp", "F12"));
}

TEST(ProblemIdentifierTest, NamesFromOutsideHoldNothingInvisible) {
  for (const auto& [c, text] : test_support::invisibleCharacters()) {
    // The character stands in the middle, so a rule that looks only at the ends of a name can't be
    // what refuses it.
    const std::string name = "a" + text + "b";
    // Prints the code point in hexadecimal, because the name itself would look like plain "ab".
    EXPECT_FALSE(isProblemIdFromPage(name)) << std::hex << static_cast<unsigned>(c);
    EXPECT_FALSE(isProblemIdFromRequest(name)) << std::hex << static_cast<unsigned>(c);
    EXPECT_FALSE(isFileNameFromPage(name + ".txt", "p")) << std::hex << static_cast<unsigned>(c);
    EXPECT_FALSE(isFileNameFromRequest(name + ".txt", "p")) << std::hex << static_cast<unsigned>(c);
  }
}

// Compares the two functions with each other and not with fixed verdicts, so it keeps holding when
// the page rules change, as long as both change together.
TEST(ProblemIdentifierTest, RequestNamesFollowThePageRules) {
  for (const char* text : {"TaskA", "a b", "../x", "a/b", "a\\b", "a,b", "a%b", " a", "", "..",
                           "in.txt", "TaskA.cpp", "main.cs", "velmo_archive", "a\u202Eb"}) {
    EXPECT_EQ(isProblemIdFromRequest(text), isProblemIdFromPage(text)) << text;
    EXPECT_EQ(isFileNameFromRequest(text, "TaskA"), isFileNameFromPage(text, "TaskA")) << text;
  }
}

}  // namespace
}  // namespace velmo::config
