/*
 * Tests that writeCodeliteProject creates a project file with its two build folders, leaves an
 * existing file alone, and reports trouble in two ways. Each test goes through write(), which runs
 * the command under the fixture and returns the printed text and the error text as a StepOutcome.
 * A template problem comes back in that outcome, while a file system failure is thrown through it.
 */
#include "velmo/codelite/project_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "codelite/codelite_workspace.h"
#include "velmo/util/io_error.h"

namespace velmo::codelite {
namespace {

namespace fs = std::filesystem;
using test_support::StepOutcome;

class ProjectFileTest : public test_support::CodeliteWorkspaceTest {
 protected:
  StepOutcome write(const fs::path& directory) {
    ProjectDefinition project;
    project.name = "p";
    project.sourceFiles = {"p.cpp", "p_test.cpp"};
    return run(
        [&](config::Context& context) { writeCodeliteProject(context, directory, project); });
  }
};

TEST_F(ProjectFileTest, WritesTheProjectOnceAndKeepsItsBuildFolders) {
  StepOutcome outcome = write(root_ / "p");
  EXPECT_EQ(outcome.error, "");
  EXPECT_EQ(outcome.printed, "Generating p.project for Codelite\n");
  // Removing the template's File entries leaves the white space around them, so three indents come
  // first and the new entries follow without line breaks.
  EXPECT_EQ(readText("p/p.project"),
            test_support::replaced(
                test_support::replaced(test_support::renderedProjectTemplate(), "Name=\"problemC\"",
                                       "Name=\"p\""),
                "\n    <File Name=\"problemC.cpp\" />\n    <File "
                "Name=\"problemC_test.cpp\" />\n  ",
                "\n    \n    \n  <File Name=\"p.cpp\" /><File Name=\"p_test.cpp\" />"));
  EXPECT_TRUE(fs::is_directory(root_ / "p" / "Release"));
  EXPECT_TRUE(fs::is_directory(root_ / "p" / "Debug"));

  writeText("p/p.project", "mine");
  // Taking Debug away shows that the build folders are made again even when the project file is
  // kept.
  fs::remove(root_ / "p" / "Debug");
  outcome = write(root_ / "p");
  EXPECT_EQ(outcome.error, "");
  EXPECT_EQ(outcome.printed, "p.project already exists. Not overwriting\n");
  EXPECT_EQ(readText("p/p.project"), "mine");
  EXPECT_TRUE(fs::is_directory(root_ / "p" / "Debug"));
}

TEST_F(ProjectFileTest, ATemplateWithoutTheProjectElementWritesNothing) {
  for (const char* text : {"", "<?xml version=\"1.0\"?>\n<Other/>\n"}) {
    setUserTemplate("codelite_project_template.project", text);
    const StepOutcome outcome = write(root_ / "p");
    EXPECT_EQ(outcome.error, "Couldn't find CodeLite_Project");
    EXPECT_EQ(outcome.printed, "Generating p.project for Codelite\n");
    // A p.project left over from the first round would make the second one print the
    // already-exists message.
    EXPECT_FALSE(fs::exists(root_ / "p" / "p.project"));
    EXPECT_FALSE(fs::exists(root_ / "p" / "Release"));
  }
}

TEST_F(ProjectFileTest, FileSystemFailuresEscapeTheCommand) {
  EXPECT_THROW(write(root_ / "missing" / "p"), util::IoError);
  // A directory in the file's place counts as a failure, not as an existing project to keep.
  fs::create_directories(root_ / "p" / "p.project");
  EXPECT_THROW(write(root_ / "p"), util::IoError);
}

}  // namespace
}  // namespace velmo::codelite
