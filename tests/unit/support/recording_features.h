// A feature table whose hooks record their calls, for tests of the commands
// that run feature hooks.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "velmo/config/config_error.h"
#include "velmo/import/feature_registry.h"

namespace velmo::test_support {

class RecordingFeatures {
 public:
  /// One feature per name (lower case, as the registry stores names).
  explicit RecordingFeatures(std::vector<std::string> names) : names_(std::move(names)) {
    for (const std::string& name : names_) {
      entries_.push_back({name,
                          {hook(name, "reserved"), hook(name, "created"), hook(name, "checkedOut"),
                           hook(name, "removed")}});
    }
  }
  RecordingFeatures(const RecordingFeatures&) = delete;
  RecordingFeatures& operator=(const RecordingFeatures&) = delete;

  import::FeatureTable table() const { return entries_; }

  /// "<feature>.<hook>(<problem id>)" for every hook call, in call order.
  std::vector<std::string> calls;
  /// A call of this text throws a CommandError "<call> failed" after being recorded.
  std::string failingCall;
  /// Runs inside every hook call, after it was recorded.
  std::function<void(config::Context&, const std::string& call)> observe;

 private:
  types::ProblemAction hook(const std::string& feature, const std::string& kind) {
    return [this, feature, kind](config::Context& context, const std::string& problemId) {
      std::string call = feature + "." + kind + "(" + problemId + ")";
      calls.push_back(call);
      if (observe) observe(context, call);
      if (call == failingCall) config::throwMessage(call + " failed");
    };
  }

  std::vector<std::string> names_;
  std::vector<import::FeatureEntry> entries_;
};  // namespace velmo::test_support

}  // namespace velmo::test_support
