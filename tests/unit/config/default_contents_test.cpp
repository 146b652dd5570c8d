#include "velmo/config/default_contents.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "velmo/config/ini_config.h"

namespace velmo::config {
namespace {

TEST(DefaultContents, RenderToOneSectionWithOneOption) {
  struct Case {
    const char* name;
    const IniConfig& content;
    std::string expected;
  };
  std::vector<Case> cases = {
      {"velmo state", defaultVelmoState(), "[core]\nproblem: \n\n"},
      {"problem config", defaultProblemConfig(), "[problem]\ndouble_precision: 0.000001\n\n"},
      {"problem state", defaultProblemState(), "[problem]\nlanguage: c++\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(renderIniText(c.content), c.expected);
    // Nothing but the empty DEFAULT beside the one section.
    EXPECT_EQ(c.content.sections.size(), 2u);
    EXPECT_TRUE(c.content.sections.at("DEFAULT").empty());
  }
}

TEST(DefaultContents, TheSectionTakesLaterWrites) {
  // setOption creates no section, so later writes rely on the one provided.
  EXPECT_TRUE(setOption(defaultVelmoState(), "core", "problem", "aplusb").ok());
  EXPECT_TRUE(setOption(defaultProblemConfig(), "problem", "name", "A + B").ok());
  EXPECT_TRUE(setOption(defaultProblemState(), "problem", "language", "c#").ok());
}

}  // namespace
}  // namespace velmo::config
