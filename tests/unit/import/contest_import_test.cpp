/*
 * Runs the contest parsers over an in-memory table of pages instead of the network. One download
 * function is wired into both the problem parsers and the contest parsers, so a contest page and
 * the problem pages it links to come from the same map. Each test fills that map, imports a
 * contest URL, and compares the returned error text, the captured output and the files on disk
 * with what it expects.
 */
#include "velmo/import/contest_import.h"

#include <gmock/gmock.h>

#include <map>
#include <mutex>

#include "support/problems_fixture.h"

namespace velmo::import {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;

// Sections can be joined into one page. The letter before the dot ends up in the folder name: "A.
// One" is saved as rccA.
std::string rccSection(const std::string& name) {
  return "<div class='blueBlock hTask'><div class=container>" + name +
         "</div><pre class=colorBlue>1</pre><pre class=colorBlue>2</pre></div>";
}

// The contest parsers over a table of pages; every download is recorded and
// a URL without a page fails with "gone".
class ContestImportTest : public test_support::ProblemsFixture {
 protected:
  void SetUp() override {
    ProblemsFixture::SetUp();
    const parsers::PageDownload download = [this](std::string_view url) -> Result<std::string> {
      // The lock covers the log as well as the lookup, so downloads made from several threads
      // can't corrupt downloads_.
      std::lock_guard<std::mutex> guard(mutex_);
      downloads_.emplace_back(url);
      auto page = pages_.find(std::string(url));
      if (page == pages_.end()) return unexpected(std::string("gone"));
      return page->second;
    };
    // The problem parsers come first because the contest parsers are built from them.
    problems_ = makeProblemParsers(download);
    contests_ = makeContestParsers(download, problems_, features_.table());
  }

  std::string import(std::string_view url) {
    ::testing::internal::CaptureStdout();
    std::string error = run([&](config::Context& context) {
      std::optional<types::ContestParser> parser = findContestParser(url, contests_);
      // A failed assertion leaves only this lambda, so the captured output is still collected
      // below.
      ASSERT_TRUE(parser) << url;
      parser->parseContestFromUrl(context, url);
    });
    printed_ = ::testing::internal::GetCapturedStdout();
    return error;
  }

  std::map<std::string, std::string> pages_;
  std::mutex mutex_;
  std::vector<std::string> downloads_;
  std::vector<types::ProblemParser> problems_;
  std::vector<types::ContestParser> contests_;
  std::string printed_;
};

TEST_F(ContestImportTest, CodeforcesLinksKeepAPlainHttpSchemeAndGoToTheProblemImport) {
  const std::string table =
      "<table class=problems><tr><td class=id><a href=/contest/9/problem/A>A</a></td></tr>"
      "<tr><td class=id><a href=/contest/9/problem/B>B</a></td></tr></table>";
  const std::pair<std::string, std::string> cases[] = {
      {"http://codeforces.com/contest/9", "http"},
      {"HTTP://codeforces.com/contest/9", "http"},
      {"https://codeforces.com/contest/9", "https"},
      {"ftp://codeforces.com/contest/9", "https"},
  };
  for (const auto& [url, scheme] : cases) {
    // The key is the URL exactly as given, so the contest page is found only if it is requested
    // without rewriting the scheme.
    pages_[url] = table;
    const std::string problems = scheme + "://codeforces.com/contest/9/problem/";
    // The linked pages are not in the table, so "gone" shows that each link reached the problem
    // import. B comes before A because saving goes from last to first.
    EXPECT_EQ(import(url),
              "Some problems failed to parse.\n" + problems + "B: gone\n" + problems + "A: gone\n")
        << url;
  }
}

TEST_F(ContestImportTest, ContestPageFailuresStopWithTheirTextAlone) {
  pages_["https://www.codechef.com/X"] = "<p>no problems</p>";
  EXPECT_EQ(import("https://codeforces.com/contest/9"), "gone");
  EXPECT_EQ(import("https://www.codechef.com/X"), "Couldn't parse contest");
  EXPECT_EQ(import("https://russiancodecup.ru/round/1"), "gone");
  // The same URL now has a page, which separates a failed download from a page without problems.
  pages_["https://russiancodecup.ru/round/1"] = "<p>nothing</p>";
  EXPECT_EQ(import("https://russiancodecup.ru/round/1"), "Couldn't find RCC problems at this URL");
  EXPECT_EQ(printed_, "");
}

TEST_F(ContestImportTest, RccSavesItsOnePageLastToFirstAndStopsAtTheFirstFailedSave) {
  const std::string url = "https://russiancodecup.ru/round/1";
  pages_[url] = rccSection("A. One") + rccSection("B. Two") + rccSection("C. Three");
  EXPECT_EQ(import(url), "");
  EXPECT_EQ(printed_,
            "Problem successfully parsed into folder rccC\n"
            "Problem successfully parsed into folder rccB\n"
            "Problem successfully parsed into folder rccA\n");
  EXPECT_EQ(activeOnDisk(), "[core]\nproblem: rccA\n\n");
  EXPECT_THAT(downloads_, ElementsAre(url));

  // C is saved first and meets the folder of the first import, so Y and X are never reached and
  // rccA stays active.
  pages_[url] = rccSection("X. One") + rccSection("Y. Two") + rccSection("C. Again");
  EXPECT_EQ(import(url), "Problem directory already exists: " + (root_ / "rccC").string());
  EXPECT_FALSE(fs::exists(dir("rccY")));
  EXPECT_EQ(activeOnDisk(), "[core]\nproblem: rccA\n\n");
}

}  // namespace
}  // namespace velmo::import
