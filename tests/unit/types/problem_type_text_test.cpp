/*
 * Checks the text form of a problem type in both directions. A text is parsed, the result is
 * flattened to one string by a helper and that string is compared, so a mismatch in any part shows
 * in a single assertion. A text that parses is also written back and must give the same bytes or a
 * stated normal form. Refused texts give an absent value, and a second reader is asked for the
 * reason, which stays empty unless an identifier is at fault. The normal form of file names has
 * its own table.
 */
#include "velmo/types/problem_type_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace velmo::types {
namespace {

// A readable description of a problem type, to compare whole values.
std::string describe(const std::optional<ProblemType>& type) {
  if (!type) return "absent";
  if (const auto* topcoder = std::get_if<Topcoder>(&*type)) {
    const TopcoderProblemDescriptor& d = topcoder->descriptor;
    std::string text = "class[" + d.tcClassName + "]";
    // Gives the name, the number of the type and the dimension: count:long becomes [count]1/0 and
    // g:vvdouble becomes [g]2/2. The expected strings therefore depend on the order of the
    // TopcoderType enumerators.
    const auto value = [](const TopcoderValue& v) {
      return " [" + v.tcValueName + "]" + std::to_string(static_cast<int>(v.tcValueType)) + "/" +
             std::to_string(v.tcValueDimension);
    };
    text += value(d.tcMethod);
    for (const TopcoderValue& p : d.tcMethodParameters) text += value(p);
    return text;
  }
  // A type that is neither Topcoder nor Stream would make std::get throw here, so a new
  // alternative needs its own branch above.
  const auto& stream = std::get<Stream>(*type);
  std::string text = "in ";
  // The brackets keep a file apart from a standard stream: a file named STDIN reads [STDIN], the
  // stream reads stdin.
  text += std::holds_alternative<StdIn>(stream.input)
              ? "stdin"
              : "[" + std::get<FileInput>(stream.input).fileName + "]";
  text += " out ";
  text += std::holds_alternative<StdOut>(stream.output)
              ? "stdout"
              : "[" + std::get<FileOutput>(stream.output).fileName + "]";
  return text;
}

struct ReadCase {
  std::string text;
  std::string described;
  std::string writtenBack;  // empty: the text itself
};

TEST(ProblemTypeTextTest, Reading) {
  const std::vector<ReadCase> cases = {
      {"file,stdin,stdout", "in stdin out stdout", ""},
      {"file,input.txt,output.txt", "in [input.txt] out [output.txt]", ""},
      {"file,stdin,out.txt", "in stdin out [out.txt]", ""},
      {"file,,", "in [] out []", ""},
      {"file,STDIN,stdout", "in [STDIN] out stdout", ""},
      {"file,stdout,stdin", "in [stdout] out [stdin]", ""},
      {"file,a//b.txt,stdout", "in [a/b.txt] out stdout", "file,a/b.txt,stdout"},
      {" file , in.txt ,\tstdout \n", "in [in.txt] out stdout", "file,in.txt,stdout"},
      {"file,my input.txt,stdout", "in [my input.txt] out stdout", ""},
      {"file,\xC2\xA0x\xE3\x80\x80,stdout", "in [x] out stdout", "file,x,stdout"},
      {"file,\xEF\xBB\xBFx,stdout", "in [\xEF\xBB\xBFx] out stdout", ""},
      {"topcoder,Solver,solve:int", "class[Solver] [solve]0/0", ""},
      {"topcoder,Solver,count:long,a:vint,g:vvdouble", "class[Solver] [count]1/0 [a]0/1 [g]2/2",
       ""},
      {"topcoder,S,f:string,s:vvstring", "class[S] [f]3/0 [s]3/2",
       "topcoder,S,f:String,s:vvString"},
  };
  // Both entry points, parseProblemType and Option's fromString, must agree on each row.
  for (const ReadCase& c : cases) {
    const std::optional<ProblemType> type = parseProblemType(c.text);
    EXPECT_EQ(describe(type), c.described) << c.text;
    EXPECT_EQ(describe(Option<ProblemType>::fromString(c.text)), c.described) << c.text;
    // A row that fails to parse is already reported by the comparisons above; this guards the
    // dereference.
    if (type) {
      // Writing need not repeat the input: white space around the fields is gone and a doubled
      // slash has become one, so a//b.txt comes back as a/b.txt.
      EXPECT_EQ(Option<ProblemType>::toString(*type),
                c.writtenBack.empty() ? c.text : c.writtenBack)
          << c.text;
    }
  }
  // Case, field count and trailing commas all matter. Outer spaces are refused around the topcoder
  // form, although the file form above accepts them.
  for (std::string_view absent :
       {"FILE,stdin,stdout", "File,stdin,stdout", "file,stdin", "file", "", "file,stdin,stdout,",
        "topcoder,", "topcoder,Solver", "topcoder,Solver,", "topcoder,Solver,solve:int,",
        "topcoder,Solver,solve:int,n", "topcoder,file,stdin,stdout", "Topcoder,Solver,solve:int",
        "topcoder", " topcoder,Solver,solve:int", "topcoder,Solver,solve:int ",
        // File names that problem.ini could not give back whole.
        "file,in\nx.txt,stdout", "file,stdin,out\x01.txt", "file,a\x7f,stdout",
        "file,caf\xe9.txt,stdout"}) {
    EXPECT_EQ(describe(parseProblemType(absent)), "absent") << absent;
    EXPECT_EQ(readProblemType(absent).error(), "") << absent;
  }
}

// The names are written into generated code: one that is no plain identifier
// makes the whole type unreadable, with the reason naming it.
TEST(ProblemTypeTextTest, RefusesSignaturesWhoseNamesAreNoIdentifiers) {
  // The third row has two bad names, the class and the parameter x"y, and expects the class to be
  // reported. Quotes inside a name are escaped in the reason.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"topcoder,,solve:int", "class name \"\" is not an identifier"},
      {"topcoder, Solver, solve:int", "class name \" Solver\" is not an identifier"},
      {"topcoder,A{};int evil(){return 1;}struct B,m:int,x\"y:int",
       "class name \"A{};int evil(){return 1;}struct B\" is not an identifier"},
      {"topcoder,A,m:int,x\"y:int", "parameter name \"x\\\"y\" is not an identifier"},
      {"topcoder,A,class:int", "method name \"class\" is a keyword"},
  };
  for (const auto& [text, reason] : cases) {
    EXPECT_EQ(describe(parseProblemType(text)), "absent") << text;
    EXPECT_EQ(describe(Option<ProblemType>::fromString(text)), "absent") << text;
    EXPECT_EQ(readProblemType(text).error(), reason) << text;
  }
}

TEST(ProblemTypeTextTest, Writing) {
  EXPECT_EQ(Option<ProblemType>::toString(Stream{StdIn{}, StdOut{}}), "file,stdin,stdout");
  // An empty file name stays an empty field and reads back as a file with no name, not as the
  // standard stream.
  EXPECT_EQ(Option<ProblemType>::toString(Stream{FileInput{""}, StdOut{}}), "file,,stdout");
  EXPECT_EQ(describe(parseProblemType("file,,stdout")), "in [] out stdout");
  EXPECT_EQ(Option<ProblemType>::toString(Topcoder{{"A", {"m", TopcoderType::TCInt, 2}, {}}}),
            "topcoder,A,m:vvint");
  // File names called stdin and stdout come back as the standard streams.
  const std::string named =
      Option<ProblemType>::toString(Stream{FileInput{"stdin"}, FileOutput{"stdout"}});
  EXPECT_EQ(named, "file,stdin,stdout");
  EXPECT_EQ(describe(parseProblemType(named)), "in stdin out stdout");
}

// Runs of slashes shrink to one, but . and .. are not resolved. A last component of . or .. gains
// a slash, so a/.. becomes a/../, while a/./b stays as it is.
TEST(ProblemTypeTextTest, FileNames) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"input.txt", "input.txt"},
      {"../data/in.txt", "../data/in.txt"},
      {"/tmp/in.txt", "/tmp/in.txt"},
      {"a//b.txt", "a/b.txt"},
      {"out/", "out/"},
      {"out//", "out/"},
      {"/", "/"},
      {"//x", "/x"},
      {".", "./"},
      {"a/..", "a/../"},
      {"", ""},
      {"a/./b", "a/./b"},
  };
  for (const auto& [text, written] : cases) EXPECT_EQ(normalizeFileNameText(text), written) << text;
}

}  // namespace
}  // namespace velmo::types
