// Comparison of the value a Topcoder solution returned with the expected value,
// both in the text form of topcoder_reader.h: scalars and lists nested up to
// three levels, doubles within an absolute tolerance, everything else exactly.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "velmo/types/problem.h"

namespace velmo::sample_tests {

/// Nothing when the values match, otherwise one line saying what differs and
/// where: "Elements 2 differ: Expected \"a\", got \"b\"", "Different list
/// lengths: expected 3 got 2", "Couldn't parse returned value: ...". Only the
/// type and dimension of returnValue count; text after each value is ignored.
std::optional<std::string> compareTopcoderValues(const types::TopcoderValue& returnValue,
                                                 double precision, std::string_view expectedText,
                                                 std::string_view returnedText);

/// Exact comparison; the message shows both texts in quoted form.
std::optional<std::string> compareTextValues(std::string_view expected, std::string_view returned);

/// Match when |expected - returned| <= precision (a NaN never matches); the
/// message shows both doubles in their shortest form (5.0e-2, Infinity).
std::optional<std::string> compareDoubleValues(double precision, double expected, double returned);

/// The text in double quotes with quotes, backslashes and every character
/// outside " ".."~" escaped ("\n", "\DEL", "\1071"), as the messages show it.
std::string quotedText(std::string_view text);

}  // namespace velmo::sample_tests
