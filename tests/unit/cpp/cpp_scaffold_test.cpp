/*
 * Tests which files generateCppScaffold creates for a problem and what is in them. The problem
 * type decides: stream problems get main.cpp, while topcoder problems get topcoder_serialize.h and
 * code built from their signature. Expected texts are put together from the same templates that
 * the generator uses, and two tests hand the result to g++. The rest check that existing files are
 * kept and that errors come before p.cpp is written.
 */
#include "velmo/cpp/cpp_scaffold.h"

#include <cstdlib>

#include "support/shell.h"
#include "support/workspace_fixture.h"
#include "velmo/config/config_error.h"
#include "velmo/templates/template_store.h"
#include "velmo/util/io_error.h"

namespace velmo::cpp {
namespace {

namespace fs = std::filesystem;

using ScaffoldTest = test_support::WorkspaceFixture;

// Reads the template through a context of its own, so tests pin what is added around a template
// and not its wording.
std::string templateText(const fs::path& root, const char* name) {
  config::Context context(root);
  return templates::getTemplate(context, name);
}

TEST_F(ScaffoldTest, StreamProblemGetsMainSolutionAndTest) {
  makeProblem("p", "file,input.txt,stdout");
  config::Context context(root_);
  generateCppScaffold(context, "p");

  // The input file name and the use of standard output are placed before the template as
  // definitions. A named file gives VELMO_IN_FILE, and stdout gives VELMO_STDOUT.
  EXPECT_EQ(read(dir() / "main.cpp"),
            "const char* VELMO_IN_FILE = \"input.txt\";\n"
            "#define VELMO_STDOUT 1\n" +
                templateText(root_, "main_template.cpp") + "\n");
  EXPECT_EQ(read(dir() / "p.cpp"), templateText(root_, "solution_template.cpp"));
  EXPECT_EQ(read(dir() / "p_test.cpp"), templateText(root_, "test_template.cpp"));
  EXPECT_FALSE(fs::exists(dir() / "topcoder_serialize.h"));
}

// After the class name comes the method with its return type, then the parameters as name:type.
// The types cover a scalar of each kind and nested vectors.
const char kTopcoderType[] = "topcoder,Mixed,combine:vvString,n:long,x:double,s:String,grid:vvint";

// Shows the type mapping: long becomes long long, String becomes string, and vvint becomes
// vector<vector<int> >, with a space between the closing brackets. The free function solve takes
// an additional unnamed int and passes the other arguments on to the class.
TEST_F(ScaffoldTest, TopcoderProblemGetsExactSignaturesAndNoMain) {
  makeProblem("p", kTopcoderType);
  config::Context context(root_);
  generateCppScaffold(context, "p");

  EXPECT_FALSE(fs::exists(dir() / "main.cpp"));
  EXPECT_EQ(read(dir() / "p.cpp"),
            templateText(root_, "topcoder_solution_template.cpp") +
                "\n"
                "class Mixed {\n"
                "public:\n"
                "    /// velmo keep\n"
                "    vector<vector<string> > combine(long long n, double x, string s, "
                "vector<vector<int> > grid) {\n"
                "        vector<vector<string> > result;\n"
                "        return result;\n"
                "    }\n"
                "};\n"
                "\n"
                "\n"
                "vector<vector<string> > solve(long long n, double x, string s, "
                "vector<vector<int> > grid, int) {\n"
                "    Mixed sol;\n"
                "    return sol.combine(n, x, s, grid);\n"
                "}\n");
  // The parameter list is a macro over several lines. Its last entry also ends in a backslash, so
  // the empty line after it is needed to end the macro before the template starts.
  EXPECT_EQ(read(dir() / "p_test.cpp"),
            "#define VELMO_TOPCODER 1\n"
            "#define VELMO_TC_RETURN_TYPE vector<vector<string> >\n"
            "#define VELMO_TC_PARAM_LIST \\\n"
            "    VELMO_TC_PARAM(long long, n)\\\n"
            "    VELMO_TC_PARAM(double, x)\\\n"
            "    VELMO_TC_PARAM(string, s)\\\n"
            "    VELMO_TC_PARAM(vector<vector<int> >, grid)\\\n"
            "\n" +
                templateText(root_, "test_template.cpp") + "\n");
  EXPECT_EQ(read(dir() / "topcoder_serialize.h"), templateText(root_, "topcoder_serialize.h"));
}

// The generated solution and test program are a working pair: they compile
// together, read the parameters of a test input and write the result.
TEST_F(ScaffoldTest, TopcoderSolutionAndHarnessCompileAndRun) {
  // The method returns long here, so the result file holds a single number.
  makeProblem("p", "topcoder,Mixed,total:long,n:long,x:double,s:String,grid:vvint");
  config::Context context(root_);
  generateCppScaffold(context, "p");
  // Lays out by hand the folder that the generated test program reads: a list of tests and one
  // input file per test.
  const fs::path testDir = dir() / ".velmoproblem" / "test";
  write(testDir / "velmoExe.txt", "/bin/true");
  write(testDir / "testList.txt", "case1 Run\n");
  // One braced list holds the arguments in the order of the signature: n is 5, x is 2.5, s is "a
  // b", and grid has the rows {1,2} and {3}.
  write(testDir / "case1.in", "{5, 2.5, \"a b\", {{1,2},{3}}}");

  // Compiler messages go to a file so that a failed assertion can show them.
  const std::string build = "cd " + test_support::shellQuote(dir().string()) +
                            " && g++ -std=c++17 -Wall -o p_test.bin p.cpp p_test.cpp 2> build.log";
  ASSERT_EQ(test_support::runCommand(build), 0) << read(dir() / "build.log");
  const std::string run =
      "cd " + test_support::shellQuote(dir().string()) + " && ./p_test.bin 2> run.log";
  EXPECT_EQ(test_support::runCommand(run), 0) << read(dir() / "run.log");
  // The generated method has no real solution in it, and its result is written as 0.
  EXPECT_EQ(read(testDir / "case1.out"), "0");
  EXPECT_EQ(read(testDir / "report.txt"), "case1 ran\n");
}

// Both files go into one g++ call. Only the build is checked; the program is not run.
TEST_F(ScaffoldTest, StreamSolutionAndMainCompileAsOneSource) {
  makeProblem("p", "file,stdin,stdout");
  config::Context context(root_);
  generateCppScaffold(context, "p");
  const std::string build = "cd " + test_support::shellQuote(dir().string()) +
                            " && g++ -std=c++17 -Wall -o p.bin p.cpp main.cpp 2> build.log";
  EXPECT_EQ(test_support::runCommand(build), 0) << read(dir() / "build.log");
}

// Files that are present keep their text, while the missing ones are still generated. In the last
// case a topcoder problem has a main.cpp of its own, which must be left alone too.
TEST_F(ScaffoldTest, ExistingFilesAreNeverRewritten) {
  struct Case {
    std::string type;
    std::vector<std::string> present;
    std::vector<std::string> written;
  };
  const Case cases[] = {
      {"file,stdin,stdout", {"main.cpp"}, {"p.cpp", "p_test.cpp"}},
      {"file,stdin,stdout", {"p.cpp", "p_test.cpp"}, {"main.cpp"}},
      {kTopcoderType, {"p.cpp", "p_test.cpp"}, {"topcoder_serialize.h"}},
      {kTopcoderType, {"topcoder_serialize.h", "p_test.cpp"}, {"p.cpp"}},
      {kTopcoderType, {"p.cpp", "p_test.cpp", "topcoder_serialize.h", "main.cpp"}, {}},
  };
  for (const Case& c : cases) {
    // The cases share one problem folder, so it is cleared before each of them.
    fs::remove_all(dir());
    makeProblem("p", c.type);
    for (const std::string& name : c.present) write(dir() / name, "mine " + name);
    config::Context context(root_);
    generateCppScaffold(context, "p");
    for (const std::string& name : c.present) EXPECT_EQ(read(dir() / name), "mine " + name);
    for (const std::string& name : c.written) {
      EXPECT_TRUE(fs::is_regular_file(dir() / name)) << c.type << " " << name;
      // The first five characters are compared with "mine ", the mark put into the files that were
      // there before.
      EXPECT_NE(read(dir() / name).substr(0, 5), "mine ");
    }
  }
}

// A folder in the place of main.cpp is an error and doesn't count as an existing file. main.cpp is
// handled first, so p.cpp must not have been written yet.
TEST_F(ScaffoldTest, DirectoryAtMainCppFailsBeforeTheOtherFiles) {
  makeProblem("p", "file,stdin,stdout");
  fs::create_directory(dir() / "main.cpp");
  config::Context context(root_);
  EXPECT_THROW(generateCppScaffold(context, "p"), util::IoError);
  EXPECT_FALSE(fs::exists(dir() / "p.cpp"));
}

TEST_F(ScaffoldTest, UnreadableProblemTypeStopsBeforeAnyWrite) {
  struct Case {
    std::string id;
    std::string type;
    std::string message;
  };
  const Case cases[] = {
      {"p", "nope", "Couldn't parse option nope"},
      {"p", "topcoder,C", "Couldn't parse option topcoder,C"},
      {"missing", "", "No such problem"},
  };
  for (const Case& c : cases) {
    // The id "missing" gets no problem folder, which leads to "No such problem".
    if (c.id == "p") makeProblem("p", c.type);
    config::Context context(root_);
    try {
      generateCppScaffold(context, c.id);
      ADD_FAILURE() << "no error for " << c.type;
    } catch (const config::CommandError& error) {
      EXPECT_EQ(error.error().text, c.message);
    }
    // dir() is the folder of "p" in every case.
    EXPECT_FALSE(fs::exists(dir() / "p.cpp"));
  }
}

}  // namespace
}  // namespace velmo::cpp
