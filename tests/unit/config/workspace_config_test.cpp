/*
 * Checks how the workspace settings in velmo.ini are created and read through a Context. The tests
 * write the file either as text or with createVelmoConfig and a flush, then read the language and
 * the features back. A Context keeps what it has read, so a test that needs the file's present
 * content builds a new one.
 */
#include "velmo/config/workspace_config.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_workspace.h"
#include "velmo/config/context.h"
#include "velmo/config/default_velmo_config.h"
#include "velmo/util/io_error.h"

namespace velmo::config {
namespace {

using test_support::commandErrorOf;
using test_support::messageOf;

class WorkspaceConfigTest : public test_support::TempWorkspace {};

TEST_F(WorkspaceConfigTest, ANewWorkspaceReadsCppAndOneEmptyFeature) {
  {
    // The block ends this context after the flush, so the values below come from the file.
    Context context(root_);
    createVelmoConfig(context, makeDefaultVelmoConfig(root_, false, {}));
    context.flushConfigFiles();
  }
  Context context(root_);
  EXPECT_EQ(getDefaultLanguage(context), "cpp");
  EXPECT_EQ(getFeatures(context), std::vector<std::string>{""});
}

TEST_F(WorkspaceConfigTest, ValuesComeBackAsWritten) {
  // The features value runs on into the indented line; it is split at commas and trimmed, and the
  // repeated Codelite is kept, in order.
  write("velmo.ini", "[core]\nlanguage: CPP\nfeatures:  Codelite , other,\n    Codelite\n\n");
  Context context(root_);
  EXPECT_EQ(getDefaultLanguage(context), "CPP");
  EXPECT_EQ(getFeatures(context), (std::vector<std::string>{"Codelite", "other", "Codelite"}));
}

TEST_F(WorkspaceConfigTest, MissingOptionsAreParserErrors) {
  struct Case {
    std::string content;
    ConfigErrorKind kind;
  };
  std::vector<Case> cases = {
      {"[cpp]\nx: 1\n", ConfigErrorKind::NoSection},
      {"[core]\nx: 1\n", ConfigErrorKind::NoOption},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    write("velmo.ini", c.content);
    Context context(root_);
    EXPECT_EQ(commandErrorOf([&] { getDefaultLanguage(context); }).kind, c.kind);
    ConfigError features = commandErrorOf([&] { getFeatures(context); });
    EXPECT_EQ(features.kind, c.kind);
    // The location names the section and option asked for, whichever of the two is missing.
    EXPECT_EQ(features.location, "get (core/features)");
  }
}

TEST_F(WorkspaceConfigTest, TheFileIsReadOncePerCommand) {
  write("velmo.ini", "[core]\nlanguage: cpp\nfeatures: \n");
  Context context(root_);
  EXPECT_EQ(getDefaultLanguage(context), "cpp");
  write("velmo.ini", "[core]\nlanguage: csharp\nfeatures: \n");
  // Still cpp: the second write changes only the disk, and reading must not mark the file as
  // modified.
  EXPECT_EQ(getDefaultLanguage(context), "cpp");
  EXPECT_FALSE(context.configFiles().at(velmoConfigPath(context)).isModified);
}

TEST_F(WorkspaceConfigTest, CreateTwiceFailsAndAMissingFileIsAnIoError) {
  Context context(root_);
  EXPECT_THROW(readVelmoConfig(context), util::IoError);
  createVelmoConfig(context, makeDefaultVelmoConfig(root_, false, {}));
  // Nothing was flushed, so the first create must already count as an existing file within this
  // context.
  EXPECT_EQ(
      messageOf([&] { createVelmoConfig(context, makeDefaultVelmoConfig(root_, false, {})); }),
      "File " + (root_ / "velmo.ini").string() + " already exists");
}

}  // namespace
}  // namespace velmo::config
