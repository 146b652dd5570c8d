// A workspace with a velmo.ini and recording features, for tests of the
// steps that create, switch and archive problems.
#pragma once

#include <functional>
#include <string>

#include "support/recording_features.h"
#include "support/workspace_fixture.h"
#include "velmo/config/config_error.h"
#include "velmo/config/context.h"

namespace velmo::test_support {

class ProblemsFixture : public WorkspaceFixture {
 protected:
  void SetUp() override {
    WorkspaceFixture::SetUp();
    setVelmoIni("language: cpp\nfeatures: alpha,beta\n");
    setActive("");
  }

  /// The [core] section of velmo.ini.
  void setVelmoIni(const std::string& core) { write(root_ / "velmo.ini", "[core]\n" + core); }
  void setActive(const std::string& id) {
    write(root_ / ".velmo" / "config", "[core]\nproblem: " + id + "\n");
  }

  /// Runs the step as the runner does: the modified files are written back
  /// after success only. Gives the command error's text, "" after success.
  std::string run(const std::function<void(config::Context&)>& step) {
    std::optional<config::ConfigError> error = config::runVelmoM(root_, step);
    return error ? config::describeError(*error) : "";
  }

  std::string activeOnDisk() const { return read(root_ / ".velmo" / "config"); }

  RecordingFeatures features_{{"alpha", "beta"}};
};

}  // namespace velmo::test_support
