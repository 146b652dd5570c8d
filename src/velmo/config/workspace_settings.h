// The settings of velmo.ini that have a value when missing, with their
// defaults in one place. A default applies only when neither the section nor
// DEFAULT holds the option; a present value that does not convert stops the
// command ("Couldn't parse option ...") all the same.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "velmo/config/context.h"

namespace velmo::config {

inline constexpr std::int64_t kDefaultChelperPort = 4243;
inline constexpr std::int64_t kDefaultCompanionPort = 8080;
inline constexpr bool kDefaultUseLock = true;
inline constexpr bool kDefaultEvaluatesTests = true;
inline constexpr std::int64_t kDefaultMaxConsequentEmptyLines = 2;
/// Not the list init writes: a velmo.ini without the key keeps only this macro.
inline constexpr std::string_view kDefaultKeepMacro = "ONLINE_JUDGE";

/// core.chelper_port; 0 or less switches the CHelper listener off.
std::int64_t getChelperPort(Context& context);

/// core.companion_port; 0 or less switches the Competitive Companion listener off.
std::int64_t getCompanionPort(Context& context);

/// core.use_lock: whether the steps that switch problems take the workspace lock.
bool getUseLock(Context& context);

/// <language>.build_and_run_tests; empty when the section or the option is
/// missing (a present empty value is a command). The language is the problem's
/// as stored; the look-up lowers it like every section name.
std::optional<std::string> getBuildAndRunTests(Context& context, std::string_view language);

/// <language>.evaluates_tests: whether the build command's status reports the tests.
bool getEvaluatesTests(Context& context, std::string_view language);

/// cpp.clang_options, with no default.
std::vector<std::string> getClangOptions(Context& context);

/// cpp.keep_macros.
std::vector<std::string> getKeepMacros(Context& context);

/// cpp.max_consequent_empty_lines.
std::int64_t getMaxConsequentEmptyLines(Context& context);

}  // namespace velmo::config
