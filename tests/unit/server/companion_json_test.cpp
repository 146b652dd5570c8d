/*
 * Checks how a posted JSON body becomes a list of problems, and which message a faulty one gives.
 * Small helpers build a valid description with one member changed and wrap it in a contest, so
 * each case differs from a good body in one place. The error tests compare the whole rendered
 * message, including the path to the fault. The others look at the problems read, large bodies, a
 * requested stop and numbers too large or small for a double.
 */
#include "velmo/server/companion_json.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

namespace velmo::server {
namespace {

// A valid description with one member replaced (or removed, for null).
std::string description(const std::string& replacedKey = "", const std::string& replacement = "") {
  // The replacement is pasted in as raw JSON, so a string value must bring its own quotes. No
  // member has an empty key, so calling without arguments leaves all five as they are.
  const std::pair<std::string, std::string> members[] = {
      {"input", R"({"type":"stdin"})"},
      {"output", R"({"type":"stdout"})"},
      {"name", R"("A. Sum")"},
      {"tests", R"([{"input":"1 2\n","output":"3\n"}])"},
      {"languages", R"({"java":{"taskClass":"TaskA"}})"},
  };
  std::string text = "{";
  for (const auto& [key, value] : members) {
    const std::string shown = key == replacedKey ? replacement : value;
    if (key == replacedKey && replacement.empty()) continue;
    // Tests the text and not a position in the list, because the first member may have been left
    // out: any text beyond the opening brace means that a comma is due.
    if (text.size() > 1) text += ",";
    text += "\"" + key + "\":" + shown;
  }
  return text + "}";
}

// Several descriptions can be passed as one argument, joined by commas.
std::string inResult(const std::string& element) { return R"({"result":[)" + element + "]}"; }

std::string errorOf(const std::string& body) {
  auto read = readCompanionBody(body);
  // The placeholder lets a body that reads without error fail the comparison with a plain text.
  return read ? "(no error)" : renderJsonReadError(read.error());
}

TEST(CompanionJsonTest, ReadErrorsNameThePathAndTheFault) {
  struct Case {
    std::string body;
    std::string error;
  };
  // A path starts at the elements of the result, so it begins $[0] and never names "result".
  // Faults under "languages" drop that key too and give $[0].java or $[0].taskClass. Each field
  // entered adds one "failed to parse field" to the message. In the depth rows, 65 brackets open
  // at once still pass, counting the root's own, and 66 are refused.
  const Case cases[] = {
      {"[]", "Error in $: expected a problem or a contest, encountered Array"},
      {R"("x")", "Error in $: expected a problem or a contest, encountered String"},
      {"{}", R"(Error in $: key "result" not present)"},
      // A top-level description that fails is reported as the missing result.
      {description("name", ""), R"(Error in $: key "result" not present)"},
      {R"({"result":{}})", "Error in $: expected [a], encountered Object"},
      {R"({"result":[5]})", "Error in $[0]: expected problem description, encountered Number"},
      {inResult("{}"), R"(Error in $[0]: key "input" not present)"},
      {inResult(description("name", "")), R"(Error in $[0]: key "name" not present)"},
      {inResult(description("input", R"({"Type":"stdin"})")),
       R"(Error in $[0].input: failed to parse field input: key "type" not present)"},
      {inResult(description("input", R"({"type":null})")),
       "Error in $[0].input.type: failed to parse field input: failed to parse field type: "
       "expected String, encountered Null"},
      {inResult(description("input", R"({"type":"file"})")),
       R"(Error in $[0].input: failed to parse field input: key "fileName" not present)"},
      {inResult(description("input", R"({"type":"file","fileName":5})")),
       "Error in $[0].input.fileName: failed to parse field input: failed to parse field "
       "fileName: expected Text, encountered Number"},
      {inResult(description("output", R"("stdout")")),
       "Error in $[0].output: failed to parse field output: expected output description, "
       "encountered String"},
      {inResult(description("name", "5")),
       "Error in $[0].name: failed to parse field name: expected Text, encountered Number"},
      {inResult(description("tests", "{}")),
       "Error in $[0].tests: failed to parse field tests: expected [a], encountered Object"},
      {inResult(description("tests", R"([{"input":"","output":""},7])")),
       "Error in $[0].tests[1]: failed to parse field tests: expected test case, encountered "
       "Number"},
      {inResult(description("tests", R"([{}])")),
       R"(Error in $[0].tests[0]: failed to parse field tests: key "input" not present)"},
      {inResult(description("tests", R"([{"input":""}])")),
       R"(Error in $[0].tests[0]: failed to parse field tests: key "output" not present)"},
      {inResult(description("languages", "[]")),
       "Error in $[0].languages: failed to parse field languages: expected HashMap Text a, "
       "encountered Array"},
      {inResult(description("languages", "{}")), R"(Error in $[0]: key "java" not present)"},
      {inResult(description("languages", R"({"java":"x"})")),
       "Error in $[0].java: failed to parse field java: expected HashMap Text a, encountered "
       "String"},
      {inResult(description("languages", R"({"java":{}})")),
       R"(Error in $[0]: key "taskClass" not present)"},
      {inResult(description("languages", R"({"java":{"taskClass":null}})")),
       "Error in $[0].taskClass: failed to parse field taskClass: expected Text, encountered "
       "Null"},
      {inResult(description() + "," + description("name", "true")),
       "Error in $[1].name: failed to parse field name: expected Text, encountered Boolean"},
      {std::string(100, '[') + std::string(100, ']'),
       "Error in $: values nested more than 64 levels deep"},
      // Inside the root object and its result: 64 levels in all, and one more.
      {inResult(std::string(63, '[') + std::string(63, ']')),
       "Error in $[0]: expected problem description, encountered Array"},
      {inResult(std::string(64, '[') + std::string(64, ']')),
       "Error in $: values nested more than 64 levels deep"},
      {inResult(description("tests", std::string(62, '[') + std::string(62, ']'))),
       "Error in $[0].tests[0]: failed to parse field tests: expected test case, encountered "
       "Array"},
      {inResult(description("tests", std::string(63, '[') + std::string(63, ']'))),
       "Error in $: values nested more than 64 levels deep"},
      {"{\"name\":\"\xff\"}",
       "Error in $: parse error at line 1, column 10: syntax error while parsing value - "
       "invalid string: ill-formed UTF-8 byte; last read: '\"\\xff'"},
  };
  for (const Case& c : cases) EXPECT_EQ(errorOf(c.body), c.error) << c.body;
  // The decoder's own wording follows the location.
  for (const std::string& body : {std::string(), description() + " x"}) {
    // Searching backwards from position 0 can match at the very start alone, so this is a test for
    // the prefix. Neither an empty body nor text after a complete description may be read as a
    // problem.
    EXPECT_EQ(errorOf(body).rfind("Error in $: parse error at line 1, column ", 0), 0u) << body;
  }
}

TEST(CompanionJsonTest, LargeBodiesReadWholeAndAStopEndsTheDecoding) {
  // Many elements at one level: each costs the same, whatever came before.
  std::string objects = R"({"result":[)";
  for (int i = 0; i < 300000; ++i) objects += i == 0 ? "{}" : ",{}";
  objects += "]}";
  // Every element lacks all its keys; the message names the first element and the first key asked
  // for.
  EXPECT_EQ(errorOf(objects), R"(Error in $[0]: key "input" not present)");

  std::string tests;
  for (int i = 0; i < 3000; ++i) {
    if (i > 0) tests += ",";
    // Each input is its own index, so finding "2999" at position 2999 shows that no test was lost
    // or moved.
    tests += R"({"input":")" + std::to_string(i) + R"(","output":"x"})";
  }
  auto read = readCompanionBody(inResult(description("tests", "[" + tests + "]")));
  ASSERT_TRUE(read.ok());
  ASSERT_EQ(read->front().tests.size(), 3000u);
  EXPECT_EQ(read->front().tests[2999].testCaseInput, "2999");

  std::stop_source stop;
  // The stop is requested before the call, so even this short and valid body must end in an error,
  // placed at the root.
  stop.request_stop();
  auto stopped = readCompanionBody(description(), stop.get_token());
  ASSERT_FALSE(stopped.ok());
  EXPECT_EQ(renderJsonReadError(stopped.error()), "Error in $: the decoding was stopped");
}

TEST(CompanionJsonTest, ReadsProblemsWithTheirStreamsAndTests) {
  auto single = readCompanionBody(description("input", R"({"type":"file","fileName":"in.txt"})"));
  ASSERT_TRUE(single.ok());
  // This must stop the test when it fails, because front() on an empty vector is undefined.
  ASSERT_EQ(single->size(), 1u);
  const types::ParsedProblem& problem = single->front();
  EXPECT_EQ(problem.problem.problemName, "A. Sum");
  // The id comes from taskClass under "java", not from the name.
  EXPECT_EQ(problem.problem.problemId, "TaskA");
  // std::get throws if the variant holds another alternative, so a wrong kind of problem fails the
  // test here.
  const auto& stream = std::get<types::Stream>(problem.problem.problemType);
  EXPECT_EQ(std::get<types::FileInput>(stream.input).fileName, "in.txt");
  EXPECT_TRUE(std::holds_alternative<types::StdOut>(stream.output));
  ASSERT_EQ(problem.tests.size(), 1u);
  EXPECT_EQ(problem.tests[0].testCaseInput, "1 2\n");
  EXPECT_EQ(problem.tests[0].testCaseOutput, "3\n");

  // Only exactly "file" names a file; "fileName" is then not looked at.
  for (const char* type : {"File", " file", "", "regex"}) {
    auto read = readCompanionBody(
        description("output", std::string(R"({"type":")") + type + R"(","fileName":5})"));
    // A fileName of 5 is an error for type "file", so a successful read shows that it was not
    // looked at. These types are not refused; they fall back to standard output.
    ASSERT_TRUE(read.ok()) << type;
    const auto& other = std::get<types::Stream>(read->front().problem.problemType);
    EXPECT_TRUE(std::holds_alternative<types::StdOut>(other.output)) << type;
  }
}

TEST(CompanionJsonTest, ContestKeepsTheOrderAndATopLevelProblemIgnoresResult) {
  // The second description has a "cpp" entry that is no object; it does no harm, since the id is
  // taken from "java".
  auto contest = readCompanionBody(inResult(
      description() + "," + description("languages", R"({"java":{"taskClass":"TaskB"},"cpp":7})")));
  ASSERT_TRUE(contest.ok());
  ASSERT_EQ(contest->size(), 2u);
  EXPECT_EQ((*contest)[0].problem.problemId, "TaskA");
  EXPECT_EQ((*contest)[1].problem.problemId, "TaskB");

  // A contest without problems is a success with an empty list, not an error.
  auto empty = readCompanionBody(R"({"result":[]})");
  ASSERT_TRUE(empty.ok());
  EXPECT_TRUE(empty->empty());

  std::string withResult = description();
  // Position 1 is just after the opening brace, so the inserted member ends with its own comma. As
  // a contest this body would fail, because its result is a string; it reads because a valid
  // description at the top level wins.
  withResult.insert(1, R"("result":"not an array",)");
  auto single = readCompanionBody(withResult);
  ASSERT_TRUE(single.ok());
  EXPECT_EQ(single->size(), 1u);
}

TEST(CompanionJsonTest, NumbersOutOfRangeRefuseNothingTheyWouldNotRefuseAsNumbers) {
  // Fields the readers ignore, as the extension sends them.
  std::string body = description();
  // The values are too large for a double, or too close to zero in the case of 1e-999, and sit at
  // the top level, in an object and in a list. The 400 digits show that a plain integer can be out
  // of range too.
  body.insert(1, R"("group":1e999,"memoryLimit":-1e999,"timeLimit":1e-999,"batch":{"id":)" +
                     std::string(400, '7') + R"(},"interactive":[2e308],)");
  auto read = readCompanionBody(inResult(body));
  // The streamed message is built just when the check fails, so error() is not called on a good
  // read.
  ASSERT_TRUE(read.ok()) << renderJsonReadError(read.error());
  ASSERT_EQ(read->size(), 1u);
  EXPECT_EQ(read->front().problem.problemId, "TaskA");
  EXPECT_EQ(read->front().problem.problemName, "A. Sum");

  // Read where text is wanted, it is a number like any other; in a string it is text.
  EXPECT_EQ(errorOf(inResult(description("name", "1e999"))),
            "Error in $[0].name: failed to parse field name: expected Text, encountered Number");
  // Inside quotes the same characters are a name and must come through unchanged.
  auto text = readCompanionBody(description("name", R"("1e999")"));
  ASSERT_TRUE(text.ok());
  EXPECT_EQ(text->front().problem.problemName, "1e999");

  // A body that does not decode says so where it fails, quoting what it holds.
  EXPECT_EQ(errorOf(R"({"group":1e999 x})"),
            "Error in $: parse error at line 1, column 16: syntax error while parsing object - "
            "invalid literal; last read: '1e999 x'; expected '}'");
  // The text has 14 characters and its end counts as one more, hence column 15. In the case
  // before, the x is the 16th character, and the quote shows 1e999 as it was sent.
  EXPECT_EQ(errorOf(R"({"group":1e999)"),
            "Error in $: parse error at line 1, column 15: syntax error while parsing object - "
            "unexpected end of input; expected '}'");
}

}  // namespace
}  // namespace velmo::server
