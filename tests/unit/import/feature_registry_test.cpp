/*
 * Checks how feature names are looked up, how the hooks of the features listed in velmo.ini are
 * chosen and ordered, and which project files codelite generates. The hook tests pass in a table
 * of recording features and read order and arguments from its call log. The codelite test runs the
 * built-in feature on a temporary workspace and looks at the resulting files.
 */
#include "velmo/import/feature_registry.h"

#include <gmock/gmock.h>

#include "support/recording_features.h"
#include "support/temp_dir.h"
#include "support/workspace_fixture.h"
#include "velmo/config/config_error.h"

namespace velmo::import {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The request is lower-cased but not trimmed, so "CODELITE" is found and "codelite " is not. A
// prefix such as "code" is not enough either.
TEST(FindFeatureTest, MatchesLowerCasedNamesExactly) {
  struct Case {
    std::string request;
    bool found;
  };
  const Case cases[] = {
      {"codelite", true},   {"CodeLite", true}, {"CODELITE", true}, {"codelite ", false},
      {" codelite", false}, {"", false},        {"code", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(findFeature(c.request).has_value(), c.found) << '"' << c.request << '"';
  }
}

class RunFeatureHooksTest : public test_support::WorkspaceFixture {
 protected:
  void setFeatures(const std::string& names) {
    write(root_ / "velmo.ini", "[core]\nlanguage: cpp\nfeatures: " + names + "\n");
  }
  // Returns the error text, or "" on success. Each call builds a new Context, so a test writes
  // velmo.ini before calling it. Exceptions other than CommandError pass through.
  std::string run(FeatureHook hook) {
    config::Context context(root_);
    try {
      runFeatureHooks(context, hook, "p", features_.table());
    } catch (const config::CommandError& error) {
      return error.error().text;
    }
    return "";
  }
  test_support::RecordingFeatures features_{{"alpha", "beta"}};
};

TEST_F(RunFeatureHooksTest, RunsTheNamedFeaturesInConfigurationOrder) {
  // Entries are trimmed and lower-cased; the unknown name and the blank entry are skipped without
  // an error. The repeated beta is kept, which gives beta, alpha, beta.
  setFeatures("Beta, nosuch, ,alpha,BETA");
  EXPECT_EQ(run(&types::Feature::onProblemRemoved), "");
  EXPECT_THAT(features_.calls,
              ElementsAre("beta.removed(p)", "alpha.removed(p)", "beta.removed(p)"));
}

TEST_F(RunFeatureHooksTest, EmptyListRunsNothing) {
  setFeatures("");
  EXPECT_EQ(run(&types::Feature::onProblemCheckedOut), "");
  EXPECT_THAT(features_.calls, IsEmpty());
}

TEST_F(RunFeatureHooksTest, FirstFailingHookStopsTheRest) {
  setFeatures("alpha,beta,alpha");
  features_.failingCall = "beta.checkedOut(p)";
  EXPECT_EQ(run(&types::Feature::onProblemCheckedOut), "beta.checkedOut(p) failed");
  // The failing call is itself in the log; the second alpha is what must not appear.
  EXPECT_THAT(features_.calls, ElementsAre("alpha.checkedOut(p)", "beta.checkedOut(p)"));
}

TEST_F(RunFeatureHooksTest, MissingFeaturesOptionIsAnError) {
  write(root_ / "velmo.ini", "[core]\nlanguage: cpp\n");
  // Unlike an empty list, a missing option fails, and it does so before a hook runs. Only the
  // presence of an error is checked, not its wording.
  EXPECT_NE(run(&types::Feature::onProblemCodeCreated), "");
  EXPECT_THAT(features_.calls, IsEmpty());
}

TEST(CodeliteFeatureTest, TheLanguageRecordDecidesWhichProjectsAProblemGets) {
  struct Case {
    std::string language;
    // Covers both p.project and velmo.workspace, which appear together or not at all.
    bool project;
    bool library;
  };
  const Case cases[] = {
      {"c++", true, true},        {"cpp", true, true},        {"CPP", true, true},
      {"simplec++", true, false}, {"simplecpp", true, false}, {"c#", false, false},
      {"", false, false},
  };
  const types::Feature codelite = *findFeature("codelite");
  for (const Case& c : cases) {
    // A new workspace for each case keeps files generated for one language from satisfying the
    // checks of the next.
    const velmo::test_support::TempDir workspace;
    const std::filesystem::path& root = workspace.path();
    workspace.write(".velmo/config", "[core]\nproblem: p\n");
    workspace.write("p/.velmoproblem/config", "[problem]\nlanguage: " + c.language + "\n");
    config::Context context(root);
    ::testing::internal::CaptureStdout();
    codelite.onProblemCodeCreated(context, "p");
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(std::filesystem::exists(root / "p" / "p.project"), c.project) << c.language;
    EXPECT_EQ(std::filesystem::exists(root / "velmo.workspace"), c.project) << c.language;
    EXPECT_EQ(std::filesystem::exists(root / "cpplib" / "cpplib.project"), c.library) << c.language;
  }
}

}  // namespace
}  // namespace velmo::import
