/*
 * The tests compare the whole harness text: macros that describe the method's signature, then the
 * given body and a newline.
 */
#include "velmo/cpp/topcoder_harness_text.h"

#include <gtest/gtest.h>

namespace velmo::cpp {
namespace {

using types::TopcoderProblemDescriptor;
using types::TopcoderType;

// A backslash ends each line of the parameter list, the last one included, so the blank line after
// it closes the macro. Without that line BODY would become part of the macro.
TEST(TopcoderHarnessTextTest, MacroHeadDescribesTheSignature) {
  const TopcoderProblemDescriptor descriptor{
      "Words",
      {"f", TopcoderType::TCInt, 0},
      {{"words", TopcoderType::TCString, 1}, {"k", TopcoderType::TCLong, 0}}};
  EXPECT_EQ(topcoderHarnessText(descriptor, "BODY\n"),
            "#define VELMO_TOPCODER 1\n"
            "#define VELMO_TC_RETURN_TYPE int\n"
            "#define VELMO_TC_PARAM_LIST \\\n"
            "    VELMO_TC_PARAM(vector<string>, words)\\\n"
            "    VELMO_TC_PARAM(long long, k)\\\n"
            "\n"
            "BODY\n\n");
}

// With no parameters the first backslash still continues onto the blank line, which leaves the
// list defined but empty.
TEST(TopcoderHarnessTextTest, NoParametersDefineAnEmptyList) {
  const TopcoderProblemDescriptor descriptor{"C", {"f", TopcoderType::TCInt, 2}, {}};
  EXPECT_EQ(topcoderHarnessText(descriptor, ""),
            "#define VELMO_TOPCODER 1\n"
            "#define VELMO_TC_RETURN_TYPE vector<vector<int> >\n"
            "#define VELMO_TC_PARAM_LIST \\\n"
            "\n"
            "\n");
}

}  // namespace
}  // namespace velmo::cpp
