/*
 * Tests how findCodeliteProjects picks project folders and how generateCodeliteWorkspace lists
 * them in velmo.workspace. The tests lay out files under root_, run the step through generate()
 * and read back the file and the printed text. The step edits an existing workspace file or, if
 * there is none, starts from a template. It takes the active problem from the config, so setActive
 * has to come before generate(). Content that cannot be edited is reported in a printed line,
 * while a file system failure is thrown.
 */
#include "velmo/codelite/workspace_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "codelite/codelite_workspace.h"
#include "velmo/util/io_error.h"

namespace velmo::codelite {
namespace {

namespace fs = std::filesystem;
using test_support::StepOutcome;

class WorkspaceFileTest : public test_support::CodeliteWorkspaceTest {
 protected:
  StepOutcome generate() {
    return run([](config::Context& context) { generateCodeliteWorkspace(context); });
  }
  // An empty file is enough, because a project is recognised by its file name and not by its
  // content.
  void makeProjectFile(const std::string& name) { writeText(name + "/" + name + ".project", ""); }
  // Writes the whole config anew, so the last call counts. An empty id gives a config without an
  // active problem.
  void setActive(const std::string& id) {
    writeText(".velmo/config", "[core]\nproblem: " + id + "\n");
  }
};

// A folder counts when it holds a file named after itself. That leaves out the plain files, the
// empty x, y with a directory in the file's place, and z with a file of another name.
TEST_F(WorkspaceFileTest, FindsTheFoldersThatHoldTheirOwnProject) {
  for (const char* name : {"probB", "A1", "cpplib", "a.b", "foo"}) makeProjectFile(name);
  writeText("foo.txt", "");
  writeText("submission.cpp", "");
  fs::create_directories(root_ / "x");
  fs::create_directories(root_ / "y" / "y.project");
  writeText("z/other.project", "");
  fs::create_symlink(root_ / "A1", root_ / "linked");
  // The link leads into A1, so this turns A1/A1.project into A1/linked.project. Once A1.project is
  // made again below, the one folder holds a fitting file for both names, and the link is listed
  // as well.
  fs::rename(root_ / "linked" / "A1.project", root_ / "A1" / "linked.project");
  makeProjectFile("A1");
  // Names are sorted by character value, so A1 precedes a.b. Ignoring letter case would swap them,
  // since a dot sorts before 1.
  EXPECT_EQ(findCodeliteProjects(root_),
            (std::vector<std::string>{"A1", "a.b", "cpplib", "foo", "linked", "probB"}));
}

TEST_F(WorkspaceFileTest, StartsFromTheTemplate) {
  for (const char* name : {"probB", "A1"}) makeProjectFile(name);
  setActive("probB");
  const StepOutcome outcome = generate();
  EXPECT_EQ(outcome.printed, "");
  EXPECT_EQ(outcome.error, "");
  // The Project entries go directly before BuildMatrix, and only the active one carries Active.
  // The bare indents are text nodes, which the edit leaves in place.
  EXPECT_EQ(
      readText("velmo.workspace"),
      "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"
      "<CodeLite_Workspace Name=\"velmo\" Database=\"\">\n"
      "  \n"
      "  <Project Name=\"A1\" Path=\"A1/A1.project\" />"
      "<Project Name=\"probB\" Path=\"probB/probB.project\" Active=\"Yes\" /><BuildMatrix>\n"
      "    \n"
      "    \n"
      "  <WorkspaceConfiguration Name=\"Debug\" Selected=\"yes\">"
      "<Project Name=\"A1\" ConfigName=\"Debug\" /><Project Name=\"probB\" ConfigName=\"Debug\" />"
      "</WorkspaceConfiguration><WorkspaceConfiguration Name=\"Release\" Selected=\"yes\">"
      "<Project Name=\"A1\" ConfigName=\"Release\" />"
      "<Project Name=\"probB\" ConfigName=\"Release\" /></WorkspaceConfiguration>"
      "</BuildMatrix>\n"
      "  <Environment>\n"
      "    <![CDATA[]]>\n"
      "  </Environment>\n"
      "</CodeLite_Workspace>\n");

  // A second run removes the entries of the first and adds equal ones, so the file must neither
  // grow nor change.
  const std::string first = readText("velmo.workspace");
  EXPECT_EQ(generate().printed, "");
  EXPECT_EQ(readText("velmo.workspace"), first);
}

// The lists to rebuild are found without letter case, so project and PROJECT both go, as does the
// Custom configuration. The active problem is compared exactly: P does not mark p.
TEST_F(WorkspaceFileTest, RebuildsOnlyTheProjectListsOfAnExistingFile) {
  makeProjectFile("p");
  setActive("P");
  writeText("velmo.workspace",
            "<?xml version=\"1.0\"?>\n<!-- mine -->\n<codelite_workspace Name=\"w\" Database=\"d\">"
            "<project Name=\"gone\"/><Other/><PROJECT/><BuildMatrix><Keep/>"
            "<WorkspaceConfiguration Name=\"Custom\"/></BuildMatrix>"
            "<Environment><![CDATA[X=1]]></Environment></codelite_workspace>\n");
  EXPECT_EQ(generate().printed, "");
  EXPECT_EQ(
      readText("velmo.workspace"),
      "<?xml version=\"1.0\" ?>\n<!-- mine -->\n<codelite_workspace Name=\"w\" Database=\"d\">"
      "<Other /><Project Name=\"p\" Path=\"p/p.project\" /><BuildMatrix><Keep />"
      "<WorkspaceConfiguration Name=\"Debug\" Selected=\"yes\">"
      "<Project Name=\"p\" ConfigName=\"Debug\" /></WorkspaceConfiguration>"
      "<WorkspaceConfiguration Name=\"Release\" Selected=\"yes\">"
      "<Project Name=\"p\" ConfigName=\"Release\" /></WorkspaceConfiguration></BuildMatrix>"
      "<Environment><![CDATA[X=1]]></Environment></codelite_workspace>\n");
}

TEST_F(WorkspaceFileTest, AFileTheEditCannotUseIsReportedAndLeftAsItIs) {
  const std::string path = (root_ / "velmo.workspace").string();
  struct Case {
    std::string content;
    std::string reason;
  };
  // An empty text has no nodes to find. In the second text the workspace element is itself the
  // starting node, which the search skips. The unclosed tag is reported at its last character, the
  // 20th. In the last text C3 opens a two-byte character, and the message names the byte 3c that
  // fails to continue it.
  const Case cases[] = {
      {"", "Couldn't find Codelite_Workspace"},
      {"<CodeLite_Workspace><BuildMatrix/></CodeLite_Workspace>",
       "Couldn't find Codelite_Workspace"},
      {"<?xml version=\"1.0\"?><CodeLite_Workspace><Project Name=\"old\"/></CodeLite_Workspace>",
       "No BuildMatrix child found"},
      {"<CodeLite_Workspace>",
       "Couldn't parse " + path + ": Start-end tags mismatch at line 1, column 20"},
      {"<a>\xC3</a>", "Couldn't parse " + path +
                          ": Cannot decode byte '\\x3c': decodeUtf8Safe: Invalid UTF-8 stream"},
  };
  makeProjectFile("p");
  for (const Case& c : cases) {
    writeText("velmo.workspace", c.content);
    const StepOutcome outcome = generate();
    EXPECT_EQ(outcome.error, "");
    EXPECT_EQ(outcome.printed, "Couldn't generate Codelite workspace: " + c.reason + "\n");
    EXPECT_EQ(readText("velmo.workspace"), c.content);
  }
}

TEST_F(WorkspaceFileTest, AMalformedUserTemplateIsReported) {
  setUserTemplate("codelite_workspace_template.workspace", "<CodeLite_Workspace><BuildMatrix/>");
  EXPECT_EQ(generate().printed,
            "Couldn't generate Codelite workspace: Couldn't parse " +
                (root_ / "templates" / "codelite_workspace_template.workspace").string() +
                ": Start-end tags mismatch at line 1, column 34\n");
  // A file left here would be taken by the next run as the existing workspace, in place of the
  // template.
  EXPECT_FALSE(fs::exists(root_ / "velmo.workspace"));
}

// Archiving can leave no active problem; the workspace then lists every
// project with none marked, and the step does not fail after the archive.
TEST_F(WorkspaceFileTest, NoActiveProblemMarksNoProject) {
  for (const char* name : {"probB", "A1"}) makeProjectFile(name);
  setActive("");
  const StepOutcome outcome = generate();
  EXPECT_EQ(outcome.error, "");
  const std::string text = readText("velmo.workspace");
  // The closing slash directly after Path shows that no further attribute follows.
  EXPECT_NE(text.find("<Project Name=\"A1\" Path=\"A1/A1.project\" />"), std::string::npos);
  EXPECT_NE(text.find("<Project Name=\"probB\" Path=\"probB/probB.project\" />"),
            std::string::npos);
  EXPECT_EQ(text.find("Active="), std::string::npos);
}

TEST_F(WorkspaceFileTest, ADirectoryAtTheWorkspacePathIsAnIoFailure) {
  fs::create_directories(root_ / "velmo.workspace");
  EXPECT_THROW(generate(), util::IoError);
}

}  // namespace
}  // namespace velmo::codelite
