// A throw-away workspace (active problem p) for running whole commands.
#pragma once

#include <filesystem>
#include <string>

#include "support/workspace_fixture.h"
#include "velmo/commands/command.h"
#include "velmo/config/config_error.h"
#include "velmo/config/context.h"

namespace velmo::test_support {

class CommandFixture : public WorkspaceFixture {
 protected:
  using Command = void (*)(config::Context&, const commands::CommandArguments&);

  /// The command's error message, or "" when it succeeded.
  std::string run(Command command) {
    config::Context context(root_);
    try {
      command(context, commands::CommandArguments{});
    } catch (const config::CommandError& error) {
      return error.error().text;
    }
    return "";
  }
  void activate(const std::string& id) {
    write(root_ / ".velmo" / "config", "[core]\nproblem: " + id + "\n");
  }
  std::filesystem::path testList(const std::string& id = "p") const {
    return root_ / id / ".velmoproblem" / "test" / "testList.txt";
  }
};

}  // namespace velmo::test_support
