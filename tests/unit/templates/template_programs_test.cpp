// The built-in C++ and C# templates, filled in as the scaffold generators fill
// them, compile and follow the test-program protocol against a fake tool.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/shell.h"
#include "support/temp_dir.h"
#include "velmo/csharp/csharp_tester_text.h"
#include "velmo/templates/builtin_templates.h"
#include "velmo/types/problem_type_text.h"

namespace velmo::templates {
namespace {

namespace fs = std::filesystem;
using velmo::test_support::appendQuoted;
using velmo::test_support::readFile;
using velmo::test_support::runCommand;
using velmo::test_support::shellQuote;
using velmo::test_support::writeFile;

// Returns an owned string, so that callers can join it with other text or edit it. The name must
// be in the table, because the lookup result is dereferenced directly.
std::string templateText(std::string_view name) {
  return std::string(findBuiltinTemplate(name)->text);
}

// The template text with one exact piece replaced, as a user completing it would.
std::string edited(std::string text, const std::string& piece, const std::string& replacement) {
  // Replaces the first occurrence only. When the piece is missing, the test is marked as failed
  // and the text comes back unchanged, so the compile step that follows may report errors as well.
  std::size_t at = text.find(piece);
  EXPECT_NE(at, std::string::npos) << "missing: " << piece;
  if (at != std::string::npos) text.replace(at, piece.size(), replacement);
  return text;
}

// One parameter of a Topcoder method, both parts as C++ source text.
struct Parameter {
  std::string type;
  std::string name;
};

// <problem>_test.cpp of a Topcoder problem.
std::string topcoderHarness(const std::string& returnType,
                            const std::vector<Parameter>& parameters) {
  // The definitions go in front of the template because the preprocessor has to know them before
  // it reaches the code that depends on them.
  std::string text = "#define VELMO_TOPCODER 1\n#define VELMO_TC_RETURN_TYPE " + returnType +
                     "\n#define VELMO_TC_PARAM_LIST \\\n";
  // Each line of the list ends in a backslash that continues the macro. The empty line added below
  // ends it, so the list is well formed for two parameters and for none, where the macro is simply
  // empty.
  for (const Parameter& p : parameters)
    text += "    VELMO_TC_PARAM(" + p.type + ", " + p.name + ")\\\n";
  return text + "\n" + templateText("test_template.cpp") + "\n";
}

// <problem>.cpp of a Topcoder problem, with the result the user computes.
std::string topcoderSolution(const std::string& returnType,
                             const std::vector<Parameter>& parameters, const std::string& result) {
  // Three forms of the same list. For words and k they become "vector<string> words, long long k"
  // for the method, the same with a trailing comma for solve, and "words, k" for the call.
  std::string declarations;
  std::string bridgeParameters;
  std::string arguments;
  for (const Parameter& p : parameters) {
    // Still empty means this is the first parameter, which holds for the arguments as well, so one
    // test places the commas of both lists.
    if (!declarations.empty()) {
      declarations += ", ";
      arguments += ", ";
    }
    declarations += p.type + " " + p.name;
    // The comma always follows, because solve takes one more, unnamed int at the end. Without
    // parameters this leaves "solve(int)", which is still valid.
    bridgeParameters += p.type + " " + p.name + ", ";
    arguments += p.name;
  }
  return templateText("topcoder_solution_template.cpp") + "\n" +
         "class Sample {\npublic:\n    /// velmo keep\n    " + returnType + " count(" +
         declarations + ") {\n        " + returnType + " result = " + result +
         ";\n        return result;\n    }\n};\n\n\n" + returnType + " solve(" + bridgeParameters +
         "int) {\n    Sample sol;\n    return sol.count(" + arguments + ");\n}\n";
}

// Sets up a problem folder and a shell script that stands in for the velmo tool, then compiles and
// runs programs there. The script's behaviour is controlled through small files in the temporary
// directory, and its log shows which commands a program called and in what order.
class TemplateProgramTest : public velmo::test_support::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    problem_ = dir() / "prob";
    testDir_ = problem_ / ".velmoproblem" / "test";
    fs::create_directories(testDir_);
    // A path that breaks unless the program quotes it for the shell.
    tool_ = dir() / "tool dir" / "it's velmo; $HOME";
    // The script appends its first argument to tool.log and then exits with the status read from a
    // file at that moment, so a test can change the outcome between runs. For eval_tests the word
    // "signal" makes it kill itself with SIGTERM instead. Paths inside the script are shell-quoted
    // when it is written.
    writeFile(tool_,
              "#!/bin/sh\n"
              "echo \"$1\" >> " +
                  shellQuote((dir() / "tool.log").string()) +
                  "\n"
                  "case \"$1\" in\n"
                  "  update_tests) exit " +
                  "\"$(cat " + shellQuote((dir() / "update_status").string()) +
                  ")\" ;;\n"
                  "  eval_tests) s=\"$(cat " +
                  shellQuote((dir() / "eval_status").string()) +
                  ")\"\n"
                  "    if [ \"$s\" = signal ]; then kill -TERM $$; fi\n"
                  "    exit \"$s\" ;;\n"
                  "esac\n");
    // The shell can start the script by its path only once it has the execute permission.
    fs::permissions(tool_, fs::perms::owner_all);
    setToolStatus(0, "0");
    // The test program learns the tool's path from this file, one line in the test directory.
    writeFile(testDir_ / "velmoExe.txt", tool_.string() + "\n");
  }

  // Sets what the fake tool returns from now on. The eval status is a string because it can also
  // be the word "signal"; otherwise it is an exit status in decimal.
  void setToolStatus(int update, const std::string& eval) {
    writeFile(dir() / "update_status", std::to_string(update) + "\n");
    writeFile(dir() / "eval_status", eval + "\n");
  }

  // Compiles the sources into one program. The compiler argument is shell text and may carry
  // options, while the paths are quoted one by one. On failure the command and all compiler output
  // go into the test's message, so callers only need to assert the result.
  bool compile(const std::string& compiler, const std::vector<fs::path>& sources,
               const fs::path& output) {
    std::string command = compiler;
    for (const fs::path& source : sources) appendQuoted(command, source.string());
    fs::path log = dir() / "compile.log";
    command += " -o ";
    command += shellQuote(output.string());
    command += " > ";
    command += shellQuote(log.string());
    command += " 2>&1";
    if (runCommand(command) == 0) return true;
    ADD_FAILURE() << command << "\n" << readFile(log);
    return false;
  }

  // Runs the program in the directory; its exit status. Standard error goes to stderr_.
  int runIn(const fs::path& directory, const std::string& program) {
    // The program is inserted as shell text, which allows "mono prob_test.exe" but obliges the
    // caller to quote a full path. A failed cd skips the program and gives a non-zero status. Each
    // run overwrites the stderr file, so its text belongs to the latest run.
    return runCommand("cd " + shellQuote(directory.string()) + " && " + program + " 2> " +
                      shellQuote(stderrFile().string()));
  }

  fs::path stderrFile() const { return dir() / "stderr.txt"; }
  std::string stderrText() const { return readFile(stderrFile()); }

  fs::path problem_;
  fs::path testDir_;
  fs::path tool_;
};

TEST_F(TemplateProgramTest, StreamSolutionAndMainCompileAsOneSource) {
  const std::string mainTemplate = templateText("main_template.cpp");
  // The two defines stand between the solution and the main template, which is where generated
  // text chooses standard input and output.
  writeFile(dir() / "plain.cpp", templateText("solution_template.cpp") +
                                     "#define VELMO_STDIN 1\n#define VELMO_STDOUT 1\n" +
                                     mainTemplate + "\n");
  ASSERT_TRUE(compile("g++ -std=c++11 -Wall", {dir() / "plain.cpp"}, dir() / "plain"));
  // The template's solve is still empty, so the program must read nothing, print nothing and
  // succeed.
  EXPECT_EQ(runCommand(shellQuote((dir() / "plain").string()) + " < /dev/null > " +
                       shellQuote((dir() / "plain.out").string())),
            0);
  EXPECT_EQ(readFile(dir() / "plain.out"), "");

  // Files named by the main file, and the solve wrapper's precision.
  std::string solution =
      edited(templateText("solution_template.cpp"),
             "    void solve(std::istream& in, std::ostream& out) {\n    }\n",
             "    void solve(std::istream& in, std::ostream& out) {\n"
             "        double x;\n        in >> x;\n        out << x / 3;\n    }\n");
  writeFile(dir() / "files.cpp", solution + "const char* VELMO_IN_FILE = \"input.txt\";\n" +
                                     "const char* VELMO_OUT_FILE = \"output.txt\";\n" +
                                     mainTemplate + "\n");
  ASSERT_TRUE(compile("g++ -std=c++14 -Wall", {dir() / "files.cpp"}, dir() / "files"));
  // The program opens the names as given, relative to its working directory, hence the run inside
  // dir().
  writeFile(dir() / "input.txt", "1\n");
  EXPECT_EQ(runIn(dir(), "./files"), 0);
  // Twelve digits after the point: a stream's default precision of 6 would have given 0.333333.
  EXPECT_EQ(readFile(dir() / "output.txt"), "0.333333333333");
}

// One run covers the paths a listed test can take: run, skipped, unknown status and exception. The
// exception is a thrown int, so a handler for std::exception alone would not catch it. After each
// case the program has to go on with the next line of the list.
TEST_F(TemplateProgramTest, StreamTestProgramRunsTheListedTestsAndEndsWithEvalStatus) {
  writeFile(problem_ / "prob_test.cpp", templateText("test_template.cpp"));
  writeFile(problem_ / "prob.cpp",
            edited(templateText("solution_template.cpp"),
                   "    void solve(std::istream& in, std::ostream& out) {\n    }\n",
                   "    void solve(std::istream& in, std::ostream& out) {\n"
                   "        int n;\n        in >> n;\n"
                   "        if (n < 0) throw 42;\n"
                   "        out << std::string(n, 'x');\n    }\n"));
  ASSERT_TRUE(compile("g++ -std=c++11 -Wall", {problem_ / "prob_test.cpp", problem_ / "prob.cpp"},
                      problem_ / "prob_test"));
  writeFile(testDir_ / "testList.txt", "whole Run\nskipped Skip\ncut Run\nodd Maybe\nthrows Run\n");
  // 200 and 201 lie on both sides of the limit for echoed output. The .out files hold the full
  // text in both cases; on standard error the second is cut after 200 characters and marked.
  writeFile(testDir_ / "whole.in", "200\n");
  writeFile(testDir_ / "cut.in", "201\n");
  writeFile(testDir_ / "throws.in", "-1\n");
  writeFile(testDir_ / "skipped.in", "1\n");
  // A failing update_tests must only be reported: the tests still run, and the exit status 0 comes
  // from eval_tests.
  setToolStatus(3, "0");

  EXPECT_EQ(runIn(problem_, "./prob_test"), 0);

  EXPECT_EQ(readFile(testDir_ / "report.txt"),
            "whole ran\nskipped skipped\ncut ran\nodd error unknown test status\nthrows failed\n");
  EXPECT_EQ(readFile(testDir_ / "whole.out"), std::string(200, 'x'));
  EXPECT_EQ(readFile(testDir_ / "cut.out"), std::string(201, 'x'));
  // The input file exists, so the missing output shows that the Skip status alone kept the test
  // from running.
  EXPECT_FALSE(fs::exists(testDir_ / "skipped.out"));
  // The order matters: the tool updates the tests before the run and evaluates them after it.
  EXPECT_EQ(readFile(dir() / "tool.log"), "update_tests\neval_tests\n");
  EXPECT_EQ(stderrText(),
            "velmo update_tests returned non-zero error code 3\n"
            "Running test whole\n" +
                std::string(200, 'x') + "\n" +
                "Skipping test skipped\n"
                "Running test cut\n" +
                std::string(200, 'x') + "[...] (output truncated)\n" +
                "Running test throws\n"
                "Test throws threw an exception\n");
}

// The program's exit status follows the tool's eval_tests: 7 is passed on, and death by signal 15
// becomes 128 + 15 = 143, as a shell reports it. Exit statuses keep only their low 8 bits, so the
// program's 9876 for a wrong directory arrives as 148.
TEST_F(TemplateProgramTest, TestProgramFailsWhenEvalFailsOrIsKilled) {
  writeFile(problem_ / "prob_test.cpp", templateText("test_template.cpp"));
  writeFile(problem_ / "prob.cpp", templateText("solution_template.cpp"));
  ASSERT_TRUE(compile("g++ -std=c++11", {problem_ / "prob_test.cpp", problem_ / "prob.cpp"},
                      problem_ / "prob_test"));
  // Even with no test listed, the report is created, empty, and the tool is still asked to
  // evaluate.
  writeFile(testDir_ / "testList.txt", "");

  setToolStatus(0, "7");
  EXPECT_EQ(runIn(problem_, "./prob_test"), 7);
  EXPECT_EQ(readFile(testDir_ / "report.txt"), "");

  // Run from the test directory itself, as the Codelite project does.
  setToolStatus(0, "signal");
  // velmoExe.txt lies in the current directory this time, so the program must look there as well
  // as in .velmoproblem/test.
  EXPECT_EQ(runIn(testDir_, "../../prob_test"), 128 + 15);

  // Without velmoExe.txt in either place.
  EXPECT_EQ(runIn(dir(), shellQuote((problem_ / "prob_test").string())), 9876 % 256);
  EXPECT_EQ(stderrText(), "Test must be run from problem directory\n");
}

TEST_F(TemplateProgramTest, TopcoderTestProgramReadsParametersAndWritesTheResult) {
  const std::vector<Parameter> parameters = {{"vector<string>", "words"}, {"long long", "k"}};
  writeFile(problem_ / "prob_test.cpp", topcoderHarness("int", parameters));
  writeFile(problem_ / "prob.cpp",
            topcoderSolution("int", parameters,
                             "(int)words.size() * 100 + (int)k + (int)words[0].size()"));
  // Written beside the sources, where a quoted include finds it.
  writeFile(problem_ / "topcoder_serialize.h", templateText("topcoder_serialize.h"));
  ASSERT_TRUE(compile("g++ -std=c++11 -Wall", {problem_ / "prob_test.cpp", problem_ / "prob.cpp"},
                      problem_ / "prob_test"));
  writeFile(testDir_ / "testList.txt", "t Run\nbad Run\n");
  // Spaces around brackets and commas, and text after the closing bracket, must not disturb the
  // reader. The result is 2 words * 100 + 5 + 3 characters of "a b" = 208.
  writeFile(testDir_ / "t.in", "( { \"a b\" , \"c\" } , 5 ) and more");
  // The comma between the two strings is missing, so reading the parameters fails. That fails this
  // one test, while the program still ends with the tool's status 0.
  writeFile(testDir_ / "bad.in", "({\"a\" \"b\"}, 1)");

  EXPECT_EQ(runIn(problem_, "./prob_test"), 0);
  EXPECT_EQ(readFile(testDir_ / "t.out"), "208");
  EXPECT_EQ(readFile(testDir_ / "report.txt"), "t ran\nbad failed\n");
}

// The edge case of an empty parameter list in harness and solution. -Werror also rejects warnings,
// such as those for variables left unused when there is nothing to read.
TEST_F(TemplateProgramTest, TopcoderMethodWithoutParametersCompilesAndRuns) {
  writeFile(problem_ / "prob_test.cpp", topcoderHarness("double", {}));
  writeFile(problem_ / "prob.cpp", topcoderSolution("double", {}, "0.1"));
  writeFile(problem_ / "topcoder_serialize.h", templateText("topcoder_serialize.h"));
  ASSERT_TRUE(compile("g++ -std=c++11 -Wall -Werror",
                      {problem_ / "prob_test.cpp", problem_ / "prob.cpp"}, problem_ / "prob_test"));
  writeFile(testDir_ / "testList.txt", "t Run\n");
  writeFile(testDir_ / "t.in", "");

  EXPECT_EQ(runIn(problem_, "./prob_test"), 0);
  // Printed with 17 significant digits, this double would read 0.10000000000000001, so the output
  // precision has to stay below that.
  EXPECT_EQ(readFile(testDir_ / "t.out"), "0.1");
}

// The VelmoTester class the C# scaffold generates for the problem type.
std::string generatedTester(const std::string& type) {
  // The parse result is dereferenced without a check, so the type text must be valid.
  return csharp::csharpTesterClass(*types::parseProblemType(type));
}

class CSharpTemplateTest : public TemplateProgramTest {
 protected:
  // The skip returns before the base set-up has made a directory. The tear-down still runs then,
  // and resetting the empty optional does nothing.
  void SetUp() override {
    if (runCommand("command -v mcs > /dev/null && command -v mono > /dev/null") != 0)
      GTEST_SKIP() << "mcs and mono are needed";
    TemplateProgramTest::SetUp();
  }

  bool compileCSharp(const std::vector<fs::path>& sources, const fs::path& output) {
    // mcs takes the output name joined to its option. The quoted path directly after the colon
    // forms one shell word with it.
    std::string command = "mcs -out:";
    command += shellQuote(output.string());
    for (const fs::path& source : sources) appendQuoted(command, source.string());
    fs::path log = dir() / "compile.log";
    command += " > ";
    command += shellQuote(log.string());
    command += " 2>&1";
    if (runCommand(command) == 0) return true;
    ADD_FAILURE() << command << "\n" << readFile(log);
    return false;
  }
};

TEST_F(CSharpTemplateTest, StreamProgramsCompileAndTheTestProgramRuns) {
  writeFile(problem_ / "prob.cs",
            edited(templateText("solution_template.cs"),
                   "    public void solve(TextReader input, TextWriter output)\n    {\n    }\n",
                   "    public void solve(TextReader input, TextWriter output)\n    {\n"
                   "        output.Write(input.ReadToEnd().Trim() + \"!\");\n    }\n"));
  // The class supplies the file names the main template uses. The null output name selects
  // standard output, which the shell command below sends to main.out.
  writeFile(problem_ / "main.cs",
            "class VelmoConstants {\n    public const string InputFile = \"input.txt\";\n"
            "    public const string OutputFile = null;\n}\n" +
                templateText("main_template.cs"));
  ASSERT_TRUE(compileCSharp({problem_ / "prob.cs", problem_ / "main.cs"}, problem_ / "main.exe"));
  writeFile(problem_ / "input.txt", "hello\n");
  EXPECT_EQ(runCommand("cd " + shellQuote(problem_.string()) + " && mono main.exe > main.out"), 0);
  EXPECT_EQ(readFile(problem_ / "main.out"), "hello!");

  writeFile(problem_ / "prob_test.cs",
            templateText("test_template.cs") + generatedTester("file,stdin,stdout"));
  ASSERT_TRUE(
      compileCSharp({problem_ / "prob_test.cs", problem_ / "prob.cs"}, problem_ / "prob_test.exe"));
  // The test named missing has no .in file, so opening its input throws. It is reported as failed,
  // and the run still reaches eval_tests.
  writeFile(testDir_ / "testList.txt", "a Run\nb Skip\nmissing Run\n");
  writeFile(testDir_ / "a.in", "abc\n");
  setToolStatus(0, "5");

  // The status is the 5 set for eval_tests, not a count of failed tests.
  EXPECT_EQ(runIn(problem_, "mono prob_test.exe"), 5);
  EXPECT_EQ(readFile(testDir_ / "a.out"), "abc!");
  EXPECT_EQ(readFile(testDir_ / "report.txt"), "a ran\nb skipped\nmissing failed\n");
  EXPECT_EQ(readFile(dir() / "tool.log"), "update_tests\neval_tests\n");
  EXPECT_EQ(stderrText(),
            "Running test a\nabc!\nSkipping test b\nRunning test missing\n"
            "Test missing threw an exception\nTests failed!\n");
}

TEST_F(CSharpTemplateTest, TopcoderTestProgramReadsParametersWithTheSerializers) {
  writeFile(problem_ / "prob.cs",
            templateText("topcoder_solution_template.cs") +
                "public class Sample\n{\n    public int f(int a, string[][] b)\n    {\n"
                "        int result = a + 10 * b[0].Length + b[1].Length + b[0][0].Length;\n"
                "        return result;\n    }\n}\n");
  // The type text names the class, the method and the parameters, and must agree with the solution
  // written above, since the generated tester calls it by these names.
  writeFile(
      problem_ / "prob_test.cs",
      templateText("test_template.cs") + generatedTester("topcoder,Sample,f:int,a:int,b:vvString"));
  ASSERT_TRUE(
      compileCSharp({problem_ / "prob_test.cs", problem_ / "prob.cs"}, problem_ / "prob_test.exe"));
  writeFile(testDir_ / "testList.txt", "t Run\nbad Run\n");
  // An array of two rows, the second one empty. With a = 3 the result is 3 + 10 * 2 + 0 + 3
  // characters of "x y" = 26.
  writeFile(testDir_ / "t.in", "( 3 , { { \"x y\" , \"z\" } , {} } )");
  // Again a missing comma between two strings, which the C# reader must reject too.
  writeFile(testDir_ / "bad.in", "(3, {{\"x\" \"y\"}})");

  EXPECT_EQ(runIn(problem_, "mono prob_test.exe"), 0);
  EXPECT_EQ(readFile(testDir_ / "t.out"), "26");
  EXPECT_EQ(readFile(testDir_ / "report.txt"), "t ran\nbad failed\n");
}

}  // namespace
}  // namespace velmo::templates
