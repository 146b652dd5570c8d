/*
 * generateCSharpScaffold is run in a prepared workspace, and the files it leaves are compared with
 * the templates and generated classes they should consist of. The later tests go further: they
 * compile the scaffold, run its test program under Mono and read the report and output. In those,
 * the scaffold comes first, solve() then edits the solution file, and runTestProgram() compiles
 * and runs the result.
 */
#include "velmo/csharp/csharp_scaffold.h"

#include "csharp/mono_programs.h"
#include "support/workspace_fixture.h"
#include "velmo/config/config_error.h"
#include "velmo/csharp/csharp_constants_text.h"
#include "velmo/csharp/csharp_solution_text.h"
#include "velmo/csharp/csharp_tester_text.h"
#include "velmo/templates/template_store.h"
#include "velmo/types/problem_type_text.h"
#include "velmo/util/io_error.h"

namespace velmo::csharp {
namespace {

namespace fs = std::filesystem;

using CSharpScaffoldTest = test_support::WorkspaceFixture;

// Asking the store for the template, instead of repeating its text here, keeps the expected values
// right when a template changes. The call also installs a copy in the workspace, so the tests use
// it after the scaffold is made.
std::string templateText(const fs::path& root, const char* name) {
  config::Context context(root);
  return templates::getTemplate(context, name);
}

// The text must be a valid problem type, because the result is dereferenced without a check.
types::ProblemType typeOf(const std::string& text) { return *types::parseProblemType(text); }

TEST_F(CSharpScaffoldTest, StreamProblemGetsMainSolutionAndTest) {
  makeProblem("p", "file,input.txt,stdout");
  config::Context context(root_);
  generateCSharpScaffold(context, "p");

  EXPECT_EQ(read(dir() / "main.cs"),
            csharpConstantsClass(types::FileInput{"input.txt"}, types::StdOut{}) +
                templateText(root_, "main_template.cs"));
  EXPECT_EQ(read(dir() / "p.cs"), templateText(root_, "solution_template.cs"));
  // The problem reads input.txt, yet the expected tester is the one for stdin: the tester class
  // does not depend on where a stream problem reads from.
  EXPECT_EQ(read(dir() / "p_test.cs"), templateText(root_, "test_template.cs") +
                                           csharpTesterClass(typeOf("file,stdin,stdout")));
}

TEST_F(CSharpScaffoldTest, TopcoderProblemGetsSolutionAndTestOnly) {
  const std::string type = "topcoder,Sum,add:int,a:int,b:int";
  // The dot in the problem name must not be taken for the start of an extension: the files are
  // a.b.cs and a.b_test.cs, not a.cs.
  makeProblem("a.b", type);
  config::Context context(root_);
  generateCSharpScaffold(context, "a.b");

  EXPECT_FALSE(fs::exists(dir("a.b") / "main.cs"));
  const types::ProblemType parsed = typeOf(type);
  EXPECT_EQ(read(dir("a.b") / "a.b.cs"),
            templateText(root_, "topcoder_solution_template.cs") +
                csharpSolutionClass(std::get<types::Topcoder>(parsed).descriptor));
  EXPECT_EQ(read(dir("a.b") / "a.b_test.cs"),
            templateText(root_, "test_template.cs") + csharpTesterClass(typeOf(type)));
}

TEST_F(CSharpScaffoldTest, ExistingFilesAreNeverRewrittenAndNoTemplateIsFetchedForThem) {
  struct Case {
    std::string type;
    std::vector<std::string> present;
    std::vector<std::string> written;
  };
  const Case cases[] = {
      {"file,stdin,stdout", {"main.cs"}, {"p.cs", "p_test.cs"}},
      {"file,stdin,stdout", {"p.cs", "p_test.cs"}, {"main.cs"}},
      {"file,stdin,stdout", {"main.cs", "p.cs"}, {"p_test.cs"}},
      {"topcoder,C,f:int", {"p_test.cs"}, {"p.cs"}},
      // A main.cs of a Topcoder problem is neither read nor changed.
      {"topcoder,C,f:int", {"p.cs", "p_test.cs", "main.cs"}, {}},
      {"file,stdin,stdout", {"main.cs", "p.cs", "p_test.cs"}, {}},
  };
  for (const Case& c : cases) {
    // The problem and both template folders are cleared for each case. Otherwise files from the
    // case before would count as present, and the check for installed templates would prove
    // nothing.
    fs::remove_all(dir());
    fs::remove_all(root_ / "templates");
    fs::remove_all(root_ / ".velmo" / "templates");
    makeProblem("p", c.type);
    // The files are made empty, so any write to them would show in the comparison below.
    for (const std::string& name : c.present) write(dir() / name, "");
    config::Context context(root_);
    generateCSharpScaffold(context, "p");
    for (const std::string& name : c.present) EXPECT_EQ(read(dir() / name), "") << name;
    for (const std::string& name : c.written)
      EXPECT_GT(fs::file_size(dir() / name), 0u) << c.type << " " << name;
    // getTemplate installs the copies of what it hands out.
    EXPECT_EQ(fs::exists(root_ / "templates"), !c.written.empty()) << c.type;
  }
}

TEST_F(CSharpScaffoldTest, UsersTemplateCopyIsUsedUnchanged) {
  makeProblem("p", "file,stdin,stdout");
  {
    // This first context only makes the store install its copy, which is then replaced. The
    // scaffold runs with a new context, so it has to find the edited copy in the workspace.
    config::Context context(root_);
    templates::getTemplate(context, "test_template.cs");
  }
  // The Windows line ending must arrive in the test file as it is.
  write(root_ / "templates" / "test_template.cs", "// mine\r\n");
  config::Context context(root_);
  generateCSharpScaffold(context, "p");
  EXPECT_EQ(read(dir() / "p_test.cs"),
            "// mine\r\n" + csharpTesterClass(typeOf("file,stdin,stdout")));
}

TEST_F(CSharpScaffoldTest, DirectoryAtAFilesPathFailsAndKeepsWhatWasWritten) {
  makeProblem("p", "file,stdin,stdout");
  // A directory in the place of the solution makes the second of three writes fail. So main.cs,
  // written before it, stays, and p_test.cs, due after it, is never reached.
  fs::create_directory(dir() / "p.cs");
  config::Context context(root_);
  EXPECT_THROW(generateCSharpScaffold(context, "p"), util::IoError);
  EXPECT_TRUE(fs::is_regular_file(dir() / "main.cs"));
  EXPECT_FALSE(fs::exists(dir() / "p_test.cs"));
}

TEST_F(CSharpScaffoldTest, UnreadableProblemTypeStopsBeforeAnyWrite) {
  const std::pair<std::string, std::string> cases[] = {
      {"nope", "Couldn't parse option nope"},
      {"topcoder,C", "Couldn't parse option topcoder,C"},
  };
  for (const auto& [type, message] : cases) {
    makeProblem("p", type);
    config::Context context(root_);
    try {
      generateCSharpScaffold(context, "p");
      ADD_FAILURE() << "no error for " << type;
    } catch (const config::CommandError& error) {
      EXPECT_EQ(error.error().text, message);
    }
    EXPECT_FALSE(fs::exists(dir() / "p.cs"));
    EXPECT_FALSE(fs::exists(dir() / "main.cs"));
  }
  // A problem that does not exist is reported with its own message, not as a type that cannot be
  // parsed.
  config::Context context(root_);
  try {
    generateCSharpScaffold(context, "missing");
    ADD_FAILURE() << "no error for a missing problem";
  } catch (const config::CommandError& error) {
    EXPECT_EQ(error.error().text, "No such problem");
  }
}

// Runs the scaffold's test program on one test with a tool that does nothing.
class CSharpProgramTest : public CSharpScaffoldTest {
 protected:
  // Lays out the files the test program reads, then checks its exit status and report. The
  // scaffold must exist already, and solve() must have run before this if the method is to return
  // something else.
  void runTestProgram(const std::string& input) {
    const fs::path testDir = dir() / ".velmoproblem" / "test";
    write(testDir / "velmoExe.txt", "/bin/true\n");
    write(testDir / "testList.txt", "case1 Run\n");
    write(testDir / "case1.in", input);
    // The solution is compiled with its test and without main.cs. A failed ASSERT leaves just this
    // helper, so the calling test goes on to its output check and fails there as well.
    ASSERT_TRUE(test_support::compileCSharp(dir(), {"p.cs", "p_test.cs"}, "p_test.exe"));
    EXPECT_EQ(test_support::runMono(dir(), "p_test.exe"), 0) << read(dir() / "mono.err");
    EXPECT_EQ(read(testDir / "report.txt"), "case1 ran\n");
  }

  std::string output() const { return read(dir() / ".velmoproblem" / "test" / "case1.out"); }

  /// The solution file with the default value of its method replaced.
  void solve(const std::string& defaultValue, const std::string& expression) {
    // The first occurrence of the default value is replaced, so the caller must name the one that
    // matches the method's return type, such as default(long). If it is missing, the assertion
    // stops before replace() is called with npos, which would throw.
    std::string text = read(dir() / "p.cs");
    const std::size_t at = text.find(defaultValue);
    ASSERT_NE(at, std::string::npos) << text;
    write(dir() / "p.cs", text.replace(at, defaultValue.size(), expression));
  }
};

TEST_F(CSharpProgramTest, StreamScaffoldCompilesWithMainAndItsTestProgramRuns) {
  makeProblem("p", "file,stdin,stdout");
  config::Context context(root_);
  generateCSharpScaffold(context, "p");
  // The same solution file must compile with main.cs as well as with the test program, each giving
  // a program of its own.
  ASSERT_TRUE(test_support::compileCSharp(dir(), {"p.cs", "main.cs"}, "p.exe"));
  EXPECT_EQ(test_support::runMono(dir(), "p.exe"), 0);
  runTestProgram("1 2\n");
  // The solution from the template writes nothing, so the output file is there to read but holds
  // no text.
  EXPECT_EQ(output(), "");
}

// Parameters named like C# keywords and like what the harness declares
// itself: the scaffold compiles and every value reaches the method.
TEST_F(CSharpProgramTest, TopcoderNamesThatClashWithTheHarnessStillCompile) {
  // Keywords and the names of the shared test program are refused with the
  // problem type; what is left may still be a name the C# harness declares.
  makeProblem("p",
              "topcoder,Obj,run:long,result:long,output:String,reader:double,writer:vvint,"
              "c:int,Velmo:int,CustomCheck:int,result_:int");
  config::Context context(root_);
  generateCSharpScaffold(context, "p");
  // Each parameter adds its own part to the sum, so a value that is lost or read into the wrong
  // parameter changes the result.
  solve("default(long)",
        "result + 10 * output.Length + (long)(reader * 4) + writer[0][1] + c + Velmo + "
        "CustomCheck + result_");
  // The parts are 3, 10 * 2 for the length of "ab", 1.25 * 4 = 5, then 500000 from the nested
  // list, 7, 8000, 90000 and 600000, which makes 1198035.
  runTestProgram("{3, \"ab\", 1.25, {{0, 500000}}, 7, 8000, 90000, 600000}");
  EXPECT_EQ(output(), std::to_string(3 + 20 + 5 + 500000 + 7 + 8000 + 90000 + 600000));
}

// The test program names the library's classes it uses; classes of the
// solution named like them (the problem's own, or the user's helpers) must
// not take their place.
TEST_F(CSharpProgramTest, SolutionClassesNamedLikeLibraryClassesDoNotBreakTheTestProgram) {
  makeProblem("p", "topcoder,Path,length:int,steps:vint");
  config::Context context(root_);
  generateCSharpScaffold(context, "p");
  // Sum() on an array comes from LINQ, so the solution needs that library while its own class is
  // called Path.
  solve("default(int)", "steps.Sum()");
  std::string helpers;
  // These empty classes share the global namespace with the solution. A short name in the test
  // program that resolved to one of them would find no members there and fail to compile.
  for (const char* name : {"File", "Console", "Process", "Type", "Test", "Exception", "Environment",
                           "Directory", "StringBuilder", "List", "IOException", "StreamReader",
                           "StringWriter", "Func", "InvalidOperationException"})
    helpers += "class " + std::string(name) + " {}\n";
  write(dir() / "p.cs", read(dir() / "p.cs") + helpers);
  // 1 + 2 + 39 gives the 42 expected below.
  runTestProgram("{{1, 2, 39}}");
  EXPECT_EQ(output(), "42");
}

TEST_F(CSharpProgramTest, TopcoderScaffoldReadsEveryTypeAndWritesTheResult) {
  makeProblem("p", "topcoder,Mixed,combine:vvString,n:long,x:double,s:String,grid:vvint");
  config::Context context(root_);
  generateCSharpScaffold(context, "p");
  // The result uses n, x and s and ends in an empty row, which covers quoting, number formatting
  // and an inner array without elements. The grid is not used in it, but it must still be parsed
  // for the call to happen.
  solve("default(string[][])",
        "new string[][] { new string[] { s + n, (x * 2).ToString() }, new string[0] }");
  // 12345678901 does not fit in 32 bits, so n must be read as a long. Doubling 0.25 gives 0.5,
  // which must be written with a point, and the blank inside "a b" must survive reading.
  runTestProgram("{12345678901, 0.25, \"a b\", {{1,2},{3}}}");
  EXPECT_EQ(output(), "{{\"a b12345678901\",\"0.5\"},{}}");
}

}  // namespace
}  // namespace velmo::csharp
