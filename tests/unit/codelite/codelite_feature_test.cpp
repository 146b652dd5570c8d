/*
 * Runs the generation of the Codelite projects for a problem in a temporary workspace, then checks
 * the printed lines, the error and the files on disk. The order matters: the library project comes
 * first, then the problem and submission projects, then the workspace file, so a failure in an
 * early step must leave the later files unwritten. The shell quoting of the post-build command is
 * tested separately.
 */
#include "velmo/codelite/codelite_feature.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "codelite/codelite_workspace.h"

namespace velmo::codelite {
namespace {

namespace fs = std::filesystem;
using test_support::StepOutcome;
using types::CodeliteProjects;

TEST(PostBuildCommandTest, QuotesTheExecutableOnlyWhenTheShellNeedsIt) {
  struct Case {
    const char* executable;
    const char* command;
  };
  // Slashes, dots, dashes, underscores, plus and at signs need no quotes; a blank, an apostrophe,
  // "$" or ";" does. An apostrophe can't stand inside single quotes, so the quotes are closed, an
  // escaped apostrophe is added and they are opened again: it's becomes 'it'\''s'. The word "make"
  // stays outside, or the shell would take it as part of the file name.
  const Case cases[] = {
      {"/usr/local/bin/velmo", "/usr/local/bin/velmo make"},
      {"/home/u/v-1.2/velmo_x+y@z", "/home/u/v-1.2/velmo_x+y@z make"},
      {"/opt/my tools/velmo", "'/opt/my tools/velmo' make"},
      {"/opt/it's/velmo", "'/opt/it'\\''s/velmo' make"},
      {"/opt/$HOME;rm/velmo", "'/opt/$HOME;rm/velmo' make"},
  };
  for (const Case& c : cases) EXPECT_EQ(postBuildCommand(c.executable), c.command);
}

class CodeliteFeatureTest : public test_support::CodeliteWorkspaceTest {
 protected:
  // The callback returns the given kind of projects whatever the language is, so a test picks the
  // kind directly. The language it was asked about is kept for checking.
  StepOutcome generate(CodeliteProjects projects, const std::string& id = "p") {
    return run([&](config::Context& context) {
      generateCodeliteProjects(context, id, [&](std::string_view language) {
        recorded = std::string(language);
        return projects;
      });
    });
  }
  std::string recorded;
};

TEST_F(CodeliteFeatureTest, LanguagesWithoutProjectsTouchNothing) {
  makeProblem("p", "file,stdin,stdout", "c#");
  // Taken after the problem is made, since creating or removing an entry directly in the root
  // changes the root's modification time. An unchanged time then shows that nothing was added
  // there.
  const auto before = fs::last_write_time(root_);
  const StepOutcome outcome = generate(CodeliteProjects::None);
  EXPECT_EQ(recorded, "c#");
  EXPECT_EQ(outcome.printed, "");
  EXPECT_EQ(outcome.error, "");
  EXPECT_EQ(fs::last_write_time(root_), before);
  EXPECT_FALSE(fs::exists(root_ / "velmo.workspace"));
  EXPECT_FALSE(fs::exists(root_ / "templates"));
}

TEST_F(CodeliteFeatureTest, WritesTheLibraryFirstThenTheProjectsThenTheWorkspace) {
  makeProblem("p", "file,stdin,stdout", "c++");
  StepOutcome outcome = generate(CodeliteProjects::WithLibrary);
  EXPECT_EQ(outcome.error, "");
  EXPECT_EQ(outcome.printed,
            "cpplib.project for Codelite successfully generated.\n"
            "Generating p.project for Codelite\n"
            "Generating submission.project for Codelite\n");
  const std::string project = readText("p/p.project");
  EXPECT_NE(project.find("<IncludePath Value=\".\" /><IncludePath Value=\"../cpplib\" />"),
            std::string::npos);
  EXPECT_NE(project.find("<Dependencies><Project Name=\"cpplib\" /></Dependencies>"),
            std::string::npos);
  // On Linux this link names the running program, here the test binary, which is the path the
  // generated command has to contain.
  const std::string executable = fs::read_symlink("/proc/self/exe").string();
  EXPECT_NE(project.find(postBuildCommand(executable) + "</Command>"), std::string::npos);
  EXPECT_NE(readText("submission/submission.project").find("<File Name=\"../submission.cpp\" />"),
            std::string::npos);
  EXPECT_NE(readText("velmo.workspace")
                .find("<Project Name=\"p\" Path=\"p/p.project\" Active=\"Yes\" />"),
            std::string::npos);

  // The second problem is made in the same workspace, so the submission project from the first run
  // is already there and has to be kept.
  makeProblem("q", "file,stdin,stdout", "simplec++");
  outcome = generate(CodeliteProjects::Standalone, "q");
  EXPECT_EQ(outcome.printed,
            "Generating q.project for Codelite\n"
            "submission.project already exists. Not overwriting\n");
  const std::string standalone = readText("q/q.project");
  EXPECT_EQ(standalone.find("cpplib"), std::string::npos);
  EXPECT_NE(standalone.find("</Command>"), std::string::npos);
}

TEST_F(CodeliteFeatureTest, ALibraryThatCannotBeCreatedStopsBeforeTheProblemProject) {
  makeProblem("p", "file,stdin,stdout", "c++");
  // This template is well-formed XML, so the failure comes from the missing root element and not
  // from parsing.
  setUserTemplate("codelite_project_template.project", "<?xml version=\"1.0\"?>\n<Other/>\n");
  const StepOutcome outcome = generate(CodeliteProjects::WithLibrary);
  EXPECT_EQ(outcome.error, "Couldn't create cpplib.project: Couldn't find CodeLite_Project");
  EXPECT_FALSE(fs::exists(root_ / "p" / "p.project"));
  EXPECT_FALSE(fs::exists(root_ / "submission"));
}

TEST_F(CodeliteFeatureTest, AProblemWithoutItsStateIsAnError) {
  EXPECT_EQ(generate(CodeliteProjects::WithLibrary, "missing").error, "No such problem");
  makeProblem("p", "file,stdin,stdout");
  // Replaces the problem's configuration with a bare section header. Only the presence of an error
  // is checked here, not its wording.
  writeText("p/.velmoproblem/config", "[problem]\n");
  EXPECT_NE(generate(CodeliteProjects::WithLibrary).error, "");
  EXPECT_FALSE(fs::exists(root_ / "p" / "p.project"));
}

}  // namespace
}  // namespace velmo::codelite
