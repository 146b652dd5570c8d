/*
 * Runs parseProblem in a temporary workspace with stub import tables, then checks the returned
 * error, the printed line and what is left on disk. SetUp registers a page parser and a URL parser
 * for the same judge addresses; the URL parser logs its call in downloads_ and parses page_ in
 * place of a network reply. The parse helper passes these tables on, keeps the output in printed_
 * and returns the error text, empty on success. Tests choose the outcome by setting page_ before
 * the call.
 */
#include "velmo/commands/problem_command.h"

#include <gmock/gmock.h>

#include "support/problems_fixture.h"
#include "support/stdout_capture.h"
#include "velmo/types/problem_type_text.h"
#include "velmo/util/file_lock.h"
#include "velmo/util/io_error.h"

namespace velmo::commands {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr const char* kJudgeUrl = "https://judge.example/problem/7";

class ParseProblemTest : public test_support::ProblemsFixture {
 protected:
  void SetUp() override {
    ProblemsFixture::SetUp();
    auto judgeUrl = [](std::string_view url) { return url.starts_with("https://judge.example/"); };
    // A page that starts with "bad" gives a two-line error. Otherwise its first line becomes the
    // problem's folder name, so "seven\n" yields seven with one case, input "1\n" and output
    // "2\n".
    auto parsePage = [](std::string_view page) -> Result<types::ParsedProblem> {
      if (page.starts_with("bad")) return unexpected(std::string("no title\nsecond line"));
      return types::ParsedProblem{{"Seven", std::string(page.substr(0, page.find('\n'))),
                                   *types::parseProblemType("file,stdin,stdout")},
                                  {{"1\n", "2\n"}}};
    };
    html_.push_back({"judge", judgeUrl, parsePage});
    // Capturing this makes the lambda read page_ when it is called, so a test can change the page
    // after SetUp.
    problems_.push_back({judgeUrl, [this, parsePage](std::string_view url) {
                           downloads_.emplace_back(url);
                           return parsePage(page_);
                         }});
    // Comes after both lists are filled, so that the tables include the stub parsers.
    tables_ = {html_, problems_, features_.table()};
  }

  std::string parse(const std::string& urlOrName, const std::string& type = "file,stdin,stdout",
                    const std::optional<std::string>& lang = std::nullopt,
                    const std::optional<std::string>& fromFile = std::nullopt) {
    std::string error;
    // printed_ is replaced by each call that returns; when the command throws, it keeps the text
    // of the call before.
    printed_ = test_support::capturedStdout([&] {
      error = run([&](config::Context& context) {
        parseProblem(context, urlOrName, type, lang, fromFile, tables_);
      });
    });
    return error;
  }

  std::vector<types::HtmlParser> html_;
  std::vector<types::ProblemParser> problems_;
  ImportTables tables_;
  std::string page_ = "seven\n";
  std::vector<std::string> downloads_;
  std::string printed_;
};

TEST_F(ParseProblemTest, NewEmptyProblem) {
  EXPECT_EQ(parse("abc_1-X"), "");
  EXPECT_EQ(printed_, "Problem successfully created in folder abc_1-X\n");
  EXPECT_EQ(read(dir("abc_1-X") / "problem.ini"),
            "[problem]\ndouble_precision: 0.000001\nname: abc_1-X\ntype: file,stdin,stdout\n\n");
  EXPECT_EQ(activeOnDisk(), "[core]\nproblem: abc_1-X\n\n");
  EXPECT_THAT(features_.calls, ElementsAre("alpha.created(abc_1-X)", "beta.created(abc_1-X)"));
  EXPECT_THAT(downloads_, IsEmpty());
}

// "a.b" is a bad identifier in both of its cases, so the first one shows that the type error wins
// when both inputs are wrong.
TEST_F(ParseProblemTest, TypeIsCheckedBeforeTheIdentifier) {
  const std::pair<std::pair<std::string, std::string>, std::string> cases[] = {
      {{"a.b", "nope"}, "Incorrect problem type: nope"},
      {{"a.b", "file,stdin,stdout"},
       "a.b is not recognized as a supported URL. To create an empty problem, input a valid "
       "problem ID (a string of alphanumeric characters)"},
      {{"../x", "file,stdin,stdout"},
       "../x is not recognized as a supported URL. To create an empty problem, input a valid "
       "problem ID (a string of alphanumeric characters)"},
  };
  for (const auto& [input, message] : cases) {
    EXPECT_EQ(parse(input.first, input.second), message) << input.first;
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(root_), fs::directory_iterator()), 2)
      << "only velmo.ini and .velmo";
}

TEST_F(ParseProblemTest, ExistingFolderIsReportedAndStaysUntouched) {
  fs::create_directories(dir("p"));
  write(dir("p") / "p.cpp", "mine");
  EXPECT_EQ(parse("p"), "Problem directory already exists: " + dir("p").string());
  EXPECT_EQ(read(dir("p") / "p.cpp"), "mine");
  EXPECT_FALSE(fs::exists(dir("p") / "problem.ini"));
  write(dir("f"), "a file");
  // A plain file in the way is not reported as an existing folder: it raises IoError, which passes
  // through the command's error channel.
  EXPECT_THROW(parse("f"), util::IoError);
}

TEST_F(ParseProblemTest, EmptyAndReservedNamesAreRefusedBeforeAnyFolderIsMade) {
  const std::pair<std::string, std::string> cases[] = {
      {"", "A problem ID can't be empty: it would name the workspace root"},
      {"main", "Problem ID main is reserved: velmo writes its own main.cpp"},
      {"submission", "Problem ID submission is reserved: velmo writes its own submission.cpp"},
      {"velmo_archive",
       "Problem ID velmo_archive is reserved: velmo keeps archived problems in velmo_archive"},
  };
  for (const auto& [id, message] : cases) EXPECT_EQ(parse(id), message) << id;
  // A page may not name the archive folder either.
  page_ = "velmo_archive\n";
  // This name comes from the page, so the check has to run after parsing and not just on the typed
  // argument.
  EXPECT_EQ(parse(kJudgeUrl), std::get<1>(cases[3]));
  EXPECT_EQ(std::distance(fs::directory_iterator(root_), fs::directory_iterator()), 2)
      << "only velmo.ini and .velmo";
}

TEST_F(ParseProblemTest, AFailedCreationRemovesTheFolderSoTheRetryWorks) {
  {
    // Holding the workspace lock makes the creation fail. The inner scope ends before the retries,
    // which releases the lock for them.
    auto held = util::FileLock::tryLock(root_ / ".velmo" / "lock");
    ASSERT_TRUE(held);
    EXPECT_THAT(parse("p"), ::testing::StartsWith("Couldn't lock file "));
    EXPECT_FALSE(fs::exists(dir("p")));
    page_ = "s1\n";
    EXPECT_THAT(parse(kJudgeUrl), ::testing::StartsWith("Couldn't lock file "));
    EXPECT_FALSE(fs::exists(dir("s1")));
  }
  // Had the failed attempt left its folder behind, this call would return "Problem directory
  // already exists".
  EXPECT_EQ(parse("p"), "");
  EXPECT_TRUE(fs::exists(dir("p") / "p.cpp"));
  EXPECT_EQ(parse(kJudgeUrl), "");
  EXPECT_TRUE(fs::exists(dir("s1") / "case1.in"));
}

TEST_F(ParseProblemTest, LanguageStepRunsAfterTheProblemExists) {
  EXPECT_EQ(parse("p", "file,stdin,stdout", "simplecpp"), "");
  // The name typed as simplecpp is stored in its canonical spelling, simplec++.
  EXPECT_EQ(read(dir("p") / ".velmoproblem" / "config"), "[problem]\nlanguage: simplec++\n\n");

  // q was made, as its line said, before the language failed; the command
  // failed, so the active problem stays the one before it.
  EXPECT_EQ(parse("q", "file,stdin,stdout", "nosuch"), "Unknown or unsupported language: nosuch");
  EXPECT_TRUE(fs::exists(dir("q") / "q.cpp"));
  EXPECT_EQ(activeOnDisk(), "[core]\nproblem: p\n\n");
}

TEST_F(ParseProblemTest, JudgeUrlIsDownloadedAndSavedWhateverTheType) {
  // "nope" would be refused for an empty problem; for a judge URL the type comes from the parsed
  // page, so the argument is not checked.
  EXPECT_EQ(parse(kJudgeUrl, "nope"), "");
  EXPECT_THAT(downloads_, ElementsAre(kJudgeUrl));
  EXPECT_EQ(printed_, "Problem successfully parsed into folder seven\n");
  EXPECT_EQ(read(dir("seven") / "case1.in"), "1\n");
  EXPECT_EQ(activeOnDisk(), "[core]\nproblem: seven\n\n");
}

TEST_F(ParseProblemTest, ParseFailureIsFramedByItsHeaderAndALineFeed) {
  page_ = "bad page";
  // The parser's own text has no final line feed; the one at the end is added by the command.
  EXPECT_EQ(parse(kJudgeUrl), "Encountered a problem while parsing:\nno title\nsecond line\n");
  EXPECT_EQ(printed_, "");
}

TEST_F(ParseProblemTest, FromFileReadsThePageWithThePageParserOfTheUrl) {
  const fs::path page = root_ / "page.html";
  write(page, "fromfile\n");
  EXPECT_EQ(parse(kJudgeUrl, "nope", std::nullopt, page.string()), "");
  // Without a download, the name fromfile can only have come from the file, through the parser in
  // html_.
  EXPECT_THAT(downloads_, IsEmpty());
  EXPECT_TRUE(fs::exists(dir("fromfile") / "case1.out"));

  // The file does not exist either, yet the error names the parser: the parser is looked up before
  // the file is opened.
  EXPECT_EQ(parse("abc", "file,stdin,stdout", std::nullopt, "/no/such/file"),
            "File parser for URL abc not found");
  write(page, "bad\xff");
  // The byte 0xff is never valid UTF-8. The page also starts with "bad", so getting the decoding
  // message shows that decoding comes before the parser. The rfind call with position 0 is a
  // prefix test.
  EXPECT_EQ(parse(kJudgeUrl, "", std::nullopt, page.string()).rfind("Cannot decode byte", 0), 0u);
  EXPECT_THROW(parse(kJudgeUrl, "", std::nullopt, "/no/such/file"), util::IoError);
}

}  // namespace
}  // namespace velmo::commands
