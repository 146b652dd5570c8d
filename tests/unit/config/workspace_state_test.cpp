/*
 * Tests the active problem, which is kept as core/problem in .velmo/config. Setting and creating
 * change only the copy that the Context holds in memory; flushConfigFiles brings it to disk. The
 * tests therefore check the in-memory copy with its isModified flag and the file's text
 * separately.
 */
#include "velmo/config/workspace_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_workspace.h"
#include "velmo/config/context.h"
#include "velmo/config/default_contents.h"
#include "velmo/util/io_error.h"

namespace velmo::config {
namespace {

using test_support::commandErrorOf;
using test_support::messageOf;

// The same message serves an empty value and a missing section or option.
constexpr const char* kNoActiveProblem =
    "No active problem. Switch to an existing problem with `velmo checkout <problemID>`";

class WorkspaceStateTest : public test_support::TempWorkspace {};

TEST_F(WorkspaceStateTest, NoActiveProblemWhenTheValueIsEmptyOrMissing) {
  std::vector<std::string> contents = {
      "[core]\nproblem: \n\n",  // as init writes it
      "",                       // no section at all
      "[core]\nother: x\n",     // no option
      "[other]\nproblem: x\n",  // the option elsewhere
  };
  for (const std::string& content : contents) {
    SCOPED_TRACE(content);
    write(".velmo/config", content);
    Context context(root_);
    EXPECT_EQ(messageOf([&] { getActiveProblem(context); }), kNoActiveProblem);
  }
}

// DEFAULT supplies options that a section lacks, but [core] is still present here.
TEST_F(WorkspaceStateTest, ValueInDefaultCountsAsActiveProblem) {
  write(".velmo/config", "[DEFAULT]\nproblem: fromdefault\n\n[core]\n");
  Context context(root_);
  EXPECT_EQ(getActiveProblem(context), "fromdefault");
}

// The first access loads the file, and later ones use the loaded copy. The name set here has no
// folder, which shows that setting doesn't check whether the problem exists.
TEST_F(WorkspaceStateTest, SetThenGetInOneCommandReadsTheDiskOnce) {
  write(".velmo/config", "[core]\nproblem: old\nkept: yes\n\n[extra]\nk: v\n\n");
  Context context(root_);
  setActiveProblem(context, "no-such-folder");
  // Changes the disk behind the context's back; the value from memory must win.
  write(".velmo/config", "[core]\nproblem: changed-on-disk\n\n");
  EXPECT_EQ(getActiveProblem(context), "no-such-folder");

  context.flushConfigFiles();
  // The flush writes the whole loaded copy, so the text put on disk meanwhile is lost. An option
  // that is set again moves to the end of its section, which is why problem now follows kept.
  EXPECT_EQ(read(".velmo/config"),
            "[core]\nkept: yes\nproblem: no-such-folder\n\n[extra]\nk: v\n\n");
}

// A missing option is added as long as [core] exists. Storing an empty text is allowed and means
// that no problem is active.
TEST_F(WorkspaceStateTest, SetAddsAMissingOptionAndStoresEmptyText) {
  write(".velmo/config", "[core]\n");
  Context context(root_);
  setActiveProblem(context, "a");
  EXPECT_EQ(getActiveProblem(context), "a");
  setActiveProblem(context, "");
  EXPECT_EQ(messageOf([&] { getActiveProblem(context); }), kNoActiveProblem);
}

// The section is not created on demand. After the failure the loaded copy must be unmodified, or a
// later flush would rewrite the file for nothing.
TEST_F(WorkspaceStateTest, SetWithoutSectionCoreFailsAndChangesNothing) {
  write(".velmo/config", "[other]\nk: v\n\n");
  Context context(root_);
  ConfigError error = commandErrorOf([&] { setActiveProblem(context, "a"); });
  EXPECT_EQ(error.kind, ConfigErrorKind::NoSection);
  EXPECT_EQ(error.text, "core");
  EXPECT_EQ(error.location, "set (core/problem)");
  const ConfigInMemory& loaded = context.configFiles().at(velmoStatePath(context));
  EXPECT_FALSE(loaded.isModified);
  EXPECT_EQ(renderIniText(loaded.configParser), "[other]\nk: v\n\n");
}

// Reading must not set isModified.
TEST_F(WorkspaceStateTest, ReadingOnlyLeavesTheFileUnmodified) {
  write(".velmo/config", "[core]\nproblem: a\n\n");
  Context context(root_);
  EXPECT_EQ(getActiveProblem(context), "a");
  EXPECT_FALSE(context.configFiles().at(velmoStatePath(context)).isModified);
}

// Creating registers the content in memory, marked as modified, and a second create is refused
// even though nothing is on disk yet. The default content has an empty problem, so there is no
// active one.
TEST_F(WorkspaceStateTest, CreateRegistersTheContentOnce) {
  Context context(root_);
  createVelmoState(context, defaultVelmoState());
  EXPECT_TRUE(context.configFiles().at(root_ / ".velmo" / "config").isModified);
  EXPECT_EQ(messageOf([&] { createVelmoState(context, defaultVelmoState()); }),
            "File " + (root_ / ".velmo/config").string() + " already exists");
  EXPECT_EQ(messageOf([&] { getActiveProblem(context); }), kNoActiveProblem);

  context.flushConfigFiles();
  EXPECT_EQ(read(".velmo/config"), "[core]\nproblem: \n\n");
}

// Here the file counts as existing because it was read before.
TEST_F(WorkspaceStateTest, CreateAfterReadFails) {
  write(".velmo/config", "[core]\nproblem: a\n\n");
  Context context(root_);
  readVelmoState(context);
  EXPECT_EQ(messageOf([&] { createVelmoState(context, defaultVelmoState()); }),
            "File " + (root_ / ".velmo/config").string() + " already exists");
}

// A failed read must leave no entry behind, or a later access would find an empty config in place
// of the error.
TEST_F(WorkspaceStateTest, AMissingStateFileIsAnIoError) {
  Context context(root_);
  EXPECT_THROW(getActiveProblem(context), util::IoError);
  EXPECT_THROW(setActiveProblem(context, "a"), util::IoError);
  EXPECT_TRUE(context.configFiles().empty());
}

}  // namespace
}  // namespace velmo::config
