// A workspace for the tests of the Codelite files: the user's template
// copies, and running a step with its printed lines and its error captured.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "codelite/xml_support.h"
#include "support/stdout_capture.h"
#include "support/workspace_fixture.h"
#include "velmo/config/config_error.h"
#include "velmo/config/context.h"

namespace velmo::codelite::test_support {

/// What a step printed, and the message it stopped the command with ("" when
/// it succeeded).
struct StepOutcome {
  std::string printed;
  std::string error;
};

class CodeliteWorkspaceTest : public velmo::test_support::WorkspaceFixture {
 protected:
  /// Makes the text the user's copy of the template, which the store then
  /// hands out (the pristine copy stays the built-in text).
  void setUserTemplate(std::string_view name, std::string_view text) {
    velmo::test_support::writeFile(root_ / "templates" / name, text);
    velmo::test_support::writeFile(root_ / ".velmo" / "templates" / name, builtinText(name));
  }

  StepOutcome run(const std::function<void(config::Context&)>& step) {
    config::Context context(root_);
    StepOutcome outcome;
    outcome.printed = velmo::test_support::capturedStdout([&] {
      try {
        step(context);
      } catch (const config::CommandError& error) {
        outcome.error = config::describeError(error.error());
      }
    });
    return outcome;
  }

  std::string readText(const std::filesystem::path& relative) const {
    return read(root_ / relative);
  }
  void writeText(const std::filesystem::path& relative, std::string_view text) const {
    velmo::test_support::writeFile(root_ / relative, text);
  }
};

}  // namespace velmo::codelite::test_support
