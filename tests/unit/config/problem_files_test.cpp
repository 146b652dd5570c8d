/*
 * Checks how a problem's two files are found, opened and created: problem.ini in its folder and
 * config in the hidden folder below it. Opening first decides whether the problem exists, by its
 * identifier and its hidden folder, and only then fetches the file through the Context, which
 * keeps what it has read in memory. The tests therefore tell apart "No such problem", an IoError
 * for a missing file, and success without reading. Most of them take a fresh Context for each
 * case, since a file opened earlier would otherwise be served from memory.
 */
#include "velmo/config/problem_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_workspace.h"
#include "velmo/config/context.h"
#include "velmo/config/default_contents.h"
#include "velmo/types/problem.h"
#include "velmo/util/io_error.h"

namespace velmo::config {
namespace {

namespace fs = std::filesystem;
using test_support::messageOf;

class ProblemFilesTest : public test_support::TempWorkspace {
 protected:
  // Writing the second file also brings the hidden folder into being, which is what makes the
  // identifier count as a problem.
  void makeProblem(const std::string& id) {
    write(id + "/problem.ini", "[problem]\ndouble_precision: 0.000001\nname: " + id + "\n");
    write(id + "/.velmoproblem/config", "[problem]\nlanguage: c++\n");
  }
};

// Building a handle is pure path work: it succeeds for a problem that does not exist and registers
// nothing in the Context.
TEST_F(ProblemFilesTest, HandlesNameTheFilesWithoutTouchingTheDisk) {
  Context context(root_);
  EXPECT_EQ(problemConfigHandle(context, "aplusb").path, root_ / "aplusb" / "problem.ini");
  EXPECT_EQ(problemStateHandle(context, "aplusb").path,
            root_ / "aplusb" / ".velmoproblem" / "config");
  EXPECT_FALSE(fs::exists(root_ / "aplusb"));
  EXPECT_TRUE(context.configFiles().empty());
}

TEST_F(ProblemFilesTest, OpensTheFilesOfAnExistingProblem) {
  makeProblem("a.b-c");
  Context context(root_);
  ConfigFileHandle config = readProblemConfig(context, "a.b-c");
  ConfigFileHandle state = readProblemState(context, "a.b-c");
  EXPECT_EQ(config.path, root_ / "a.b-c" / "problem.ini");
  EXPECT_EQ(context.getProp<std::string>(config, "problem", "name"), "a.b-c");
  EXPECT_EQ(context.getProp<std::string>(state, "problem", "language"), "c++");
  // Opening a file must not mark it as changed.
  EXPECT_FALSE(context.configFiles().at(config.path).isModified);
}

// The test follows links: one that leads to a directory counts, while a dangling one and a plain
// file of the right name do not. A problem.ini alone is not enough.
TEST_F(ProblemFilesTest, TheHiddenFolderDecidesWhetherTheProblemExists) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    bool exists;
  };
  std::vector<Case> cases = {
      {"no folder at all", [] {}, false},
      {"problem.ini but no hidden folder", [&] { write("p/problem.ini", "[problem]\n"); }, false},
      {"hidden folder is a file",
       [&] {
         write("p/problem.ini", "[problem]\n");
         write("p/.velmoproblem", "");
       },
       false},
      {"dangling link",
       [&] {
         write("p/problem.ini", "[problem]\n");
         fs::create_directory_symlink(root_ / "nowhere", root_ / "p/.velmoproblem");
       },
       false},
      {"link to a directory",
       [&] {
         write("p/problem.ini", "[problem]\n");
         write("elsewhere/config", "[problem]\nlanguage: c#\n");
         fs::create_directory_symlink(root_ / "elsewhere", root_ / "p/.velmoproblem");
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both folders are cleared because removing a link does not remove its target, so "elsewhere"
    // would survive from an earlier case.
    fs::remove_all(root_ / "p");
    fs::remove_all(root_ / "elsewhere");
    c.arrange();
    Context context(root_);
    if (c.exists) {
      EXPECT_NO_THROW(readProblemConfig(context, "p"));
      EXPECT_NO_THROW(readProblemState(context, "p"));
    } else {
      EXPECT_EQ(messageOf([&] { readProblemConfig(context, "p"); }), "No such problem");
      EXPECT_EQ(messageOf([&] { readProblemState(context, "p"); }), "No such problem");
      // A refused problem leaves no trace in the Context that a later call could pick up.
      EXPECT_TRUE(context.configFiles().empty());
    }
  }
}

TEST_F(ProblemFilesTest, IdentifiersThatLeaveTheWorkspaceAreNoProblems) {
  // Real problems around the workspace that a joined identifier would reach.
  fs::path outside = root_.parent_path() / (root_.filename().string() + "-outside");
  fs::create_directories(outside / ".velmoproblem");
  test_support::writeFile(outside / "problem.ini", "[problem]\nname: outside\n");
  // Turns the workspace root itself into something that looks like a problem, so the empty
  // identifier and "." are refused for their form and not for lack of a hidden folder.
  fs::create_directories(root_ / ".velmoproblem");
  test_support::writeFile(root_ / "problem.ini", "[problem]\nname: root\n");
  makeProblem("inner");

  // An absolute path is listed because joining it to the root with fs::path would discard the
  // root. "inner/" and "./inner" name a real problem in a second spelling and are refused as well.
  // The last entry needs its length of 8, since construction from a plain C string would stop at
  // the NUL and give the valid "inner".
  std::vector<std::string> identifiers = {
      "",
      ".",
      "..",
      "../" + outside.filename().string(),
      outside.string(),
      "inner/",
      "./inner",
      std::string("inner\0/x", 8),
  };
  for (const std::string& id : identifiers) {
    SCOPED_TRACE(id);
    Context context(root_);
    EXPECT_EQ(messageOf([&] { readProblemConfig(context, id); }), "No such problem");
    EXPECT_EQ(messageOf([&] { readProblemState(context, id); }), "No such problem");
  }
  fs::remove_all(outside);
}

// With the hidden folder present the problem exists, so a missing file is reported as a failed
// read and not as an unknown problem.
TEST_F(ProblemFilesTest, AMissingFileInAnExistingProblemIsAnIoError) {
  fs::create_directories(root_ / "p/.velmoproblem");
  Context context(root_);
  EXPECT_THROW(readProblemConfig(context, "p"), util::IoError);
  EXPECT_THROW(readProblemState(context, "p"), util::IoError);
  EXPECT_TRUE(context.configFiles().empty());
}

TEST_F(ProblemFilesTest, OneReadPerCommandButAnExistenceTestPerCall) {
  makeProblem("p");
  Context context(root_);
  ConfigFileHandle first = readProblemConfig(context, "p");
  // The change exists in memory only. Finding it again after the file is deleted proves that the
  // second call did not read from disk.
  context.setProp<std::string>(first, "problem", "name", "changed");
  fs::remove(root_ / "p/problem.ini");
  ConfigFileHandle second = readProblemConfig(context, "p");
  EXPECT_EQ(second.path, first.path);
  EXPECT_EQ(context.getProp<std::string>(second, "problem", "name"), "changed");

  // Existence is tested on disk at each call, so the problem vanishes with its hidden folder
  // although its configuration is still in memory.
  fs::remove_all(root_ / "p/.velmoproblem");
  EXPECT_EQ(messageOf([&] { readProblemConfig(context, "p"); }), "No such problem");
}

// Registering the content under the handle's path is enough to open it later; the file need not be
// on disk, but the hidden folder must be.
TEST_F(ProblemFilesTest, AFileRegisteredInMemoryIsOpenedWithoutReading) {
  fs::create_directories(root_ / "p/.velmoproblem");
  Context context(root_);
  context.createConfigFile(problemStateHandle(context, "p").path, defaultProblemState());
  ConfigFileHandle state = readProblemState(context, "p");
  EXPECT_EQ(context.getProp<std::string>(state, "problem", "language"), "c++");
  EXPECT_FALSE(fs::exists(root_ / "p/.velmoproblem/config"));
}

TEST_F(ProblemFilesTest, CreatesBothFilesOfANewProblemOnDiskInTheGivenFolder) {
  // The last number of each descriptor entry is its array depth: 0 gives "long" and 1 puts a v in
  // front, so xs is written as "vint".
  types::Topcoder topcoder;
  topcoder.descriptor.tcClassName = "Sum";
  topcoder.descriptor.tcMethod = {"add", types::TopcoderType::TCLong, 0};
  topcoder.descriptor.tcMethodParameters = {{"xs", types::TopcoderType::TCInt, 1}};
  struct Case {
    types::Problem problem;
    std::string typeText;
  };
  // The second case has a name that differs from its identifier and is not ASCII, so a mix-up of
  // the two or a damaged encoding would show in the file.
  std::vector<Case> cases = {
      {{"aplusb", "aplusb", types::Stream{types::StdIn{}, types::StdOut{}}}, "file,stdin,stdout"},
      {{"Сумма чисел", "sum", topcoder}, "topcoder,Sum,add:long,xs:vint"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.problem.problemId);
    // Named differently from the identifier, so files written to the usual place under root_
    // instead of the given folder would be noticed.
    const fs::path folder = root_ / ("staged-" + c.problem.problemId);
    fs::create_directory(folder);
    Context context(root_);
    context.openTemporaryConfig();
    // Taken after the temporary configuration is opened, so that whatever that step registers is
    // not counted as left behind by the creation.
    const ConfigFiles before = context.snapshot();
    createProblemFiles(context, c.problem, folder);

    EXPECT_TRUE(fs::is_directory(folder / ".velmoproblem/test"));
    EXPECT_EQ(test_support::readFile(folder / "problem.ini"),
              "[problem]\ndouble_precision: 0.000001\nname: " + c.problem.problemName +
                  "\ntype: " + c.typeText + "\n\n");
    EXPECT_EQ(test_support::readFile(folder / ".velmoproblem/config"),
              "[problem]\nlanguage: c++\n\n");
    EXPECT_FALSE(fs::exists(root_ / c.problem.problemId));
    // The folder is about to move: nothing in memory may keep its paths.
    EXPECT_EQ(context.configFiles().size(), before.size());
    EXPECT_EQ(context.configFiles().count(folder / "problem.ini"), 0u);
  }
}

// A plain file stands where the hidden folder should go, so the test folder below it cannot be
// made. That problem.ini is absent afterwards shows that the folder comes first and a failure
// there leaves no half-written problem.
TEST_F(ProblemFilesTest, ATestFolderThatCannotBeMadeIsAnIoError) {
  write("p/.velmoproblem", "a file in the way");
  Context context(root_);
  types::Problem problem{"p", "p", types::Stream{types::StdIn{}, types::StdOut{}}};
  EXPECT_THROW(createProblemFiles(context, problem, root_ / "p"), util::IoError);
  EXPECT_FALSE(fs::exists(root_ / "p/problem.ini"));
}

}  // namespace
}  // namespace velmo::config
