/*
 * Checks how parseContest chooses from a table of parsers: it asks them in order, runs the first
 * that accepts the URL, and reports an error when none does. The fake parsers record into asked_
 * and ran_, which grow through a test, so later expectations include earlier calls.
 */
#include "velmo/commands/contest_command.h"

#include <gmock/gmock.h>

#include "support/problems_fixture.h"

namespace velmo::commands {
namespace {

using ::testing::ElementsAre;

class ParseContestTest : public test_support::ProblemsFixture {
 protected:
  // Two parsers that both accept "https://both/..." and record what ran.
  void SetUp() override {
    ProblemsFixture::SetUp();
    for (const char* name : {"first", "second"}) {
      // The lambdas outlive the loop, so they hold their own copy of name, a pointer to a string
      // literal.
      parsers_.push_back({[this, name](std::string_view url) {
                            asked_.push_back(name);
                            return url.starts_with("https://both/") ||
                                   url.starts_with(std::string("https://") + name + "/");
                          },
                          [this, name](config::Context&, std::string_view url) {
                            ran_.push_back(std::string(name) + " " + std::string(url));
                          }});
    }
  }

  std::vector<types::ContestParser> parsers_;
  std::vector<std::string> asked_;
  std::vector<std::string> ran_;
};

TEST_F(ParseContestTest, TheFirstAcceptingParserRunsAlone) {
  EXPECT_EQ(
      run([&](config::Context& context) { parseContest(context, "https://both/1", parsers_); }),
      "");
  // Once the first parser accepts, the second is not even asked.
  EXPECT_THAT(asked_, ElementsAre("first"));
  EXPECT_THAT(ran_, ElementsAre("first https://both/1"));
  EXPECT_EQ(
      run([&](config::Context& context) { parseContest(context, "https://second/2", parsers_); }),
      "");
  EXPECT_THAT(ran_, ElementsAre("first https://both/1", "second https://second/2"));
}

TEST_F(ParseContestTest, UnknownUrlRunsNothing) {
  // The leading blank defeats both parsers: the URL is neither trimmed for matching nor in the
  // message.
  EXPECT_EQ(
      run([&](config::Context& context) { parseContest(context, " https://both/1", parsers_); }),
      " https://both/1 is not recognized as a supported contest URL");
  EXPECT_TRUE(ran_.empty());
}

}  // namespace
}  // namespace velmo::commands
