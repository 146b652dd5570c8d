// The outcome of one test as the test report records it, and its console texts.
#pragma once

#include <string>
#include <string_view>

namespace velmo::sample_tests {

struct ComparisonResult {
  enum class Kind { Success, Ran, EtalonUnknown, Skipped, Failed, Error };

  Kind kind = Kind::Success;
  /// Only Failed and Error carry a message; it may be empty.
  std::string message;

  static ComparisonResult success() { return {Kind::Success, {}}; }
  static ComparisonResult ran() { return {Kind::Ran, {}}; }
  static ComparisonResult etalonUnknown() { return {Kind::EtalonUnknown, {}}; }
  static ComparisonResult skipped() { return {Kind::Skipped, {}}; }
  static ComparisonResult failed(std::string message) { return {Kind::Failed, std::move(message)}; }
  static ComparisonResult error(std::string message) { return {Kind::Error, std::move(message)}; }

  bool isSuccess() const { return kind == Kind::Success; }
  bool isError() const { return kind == Kind::Error; }

  friend bool operator==(const ComparisonResult&, const ComparisonResult&) = default;
};

/// The word of an outcome in a report line: "OK", "ran", "unknown", "skipped",
/// "failed" or "error".
std::string_view statusWord(ComparisonResult::Kind kind);

/// The console text of an outcome: its status word, followed for Failed by
/// ": " and the message; an Error's message alone.
std::string describeResult(const ComparisonResult& result);

/// The outcome's name in the results summary ("Success", "EtalonUnknown", ...).
std::string_view outcomeName(const ComparisonResult& result);

}  // namespace velmo::sample_tests
