/*
 * Tests the edits that turn a Codelite project template into a finished project:
 * makeCodeliteProject for the whole document, syncSourceFiles for the file list and
 * setPostBuildStep for the build command. Text is parsed, edited through a cursor inside
 * runXmlEdit and rendered again, and the result is compared as one string. Expected texts for the
 * template start from its rendered form, because rendering alone already adds a space before the
 * slash of an empty element. They are then altered only where the edit should have an effect.
 */
#include "velmo/codelite/project_template.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codelite/xml_support.h"

namespace velmo::codelite {
namespace {

using test_support::builtinText;
using test_support::parse;
using test_support::renderedProjectTemplate;
using test_support::replaced;

// The search goes on after the inserted text, so a replacement that contains the pattern is not
// replaced again. The pattern must not be empty: an empty one matches at every position and the
// loop would not end.
std::string replacedAll(std::string text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

/// The built-in template after makeCodeliteProject, or "error: <text>".
std::string madeFrom(const std::string& templateText, const ProjectDefinition& project,
                     std::string_view type = kExecutableProject) {
  XmlDocument document = parse(templateText);
  // A returned value is the message of a failed edit. The prefix keeps it apart from rendered XML,
  // so one string comparison covers both outcomes.
  if (std::optional<std::string> error = runXmlEdit(
          document, [&](XmlCursor& cursor) { makeCodeliteProject(cursor, project, type); })) {
    return "error: " + *error;
  }
  return renderXmlDocument(document);
}

const std::string kTemplate = builtinText("codelite_project_template.project");

TEST(MakeCodeliteProjectTest, FillsTheTemplateForAProblemThatUsesTheLibrary) {
  ProjectDefinition project;
  project.name = "sum";
  project.sourceFiles = {"sum.cpp", "sum_test.cpp"};
  project.includePaths = {".", "../cpplib"};
  project.libraryPaths = {"../cpplib/$(ConfigurationName)"};
  project.libraries = {"cpplib"};
  project.dependencies = {"cpplib", "other"};
  project.postBuildCommand = "'/opt/a & b/velmo' make";

  std::string expected = renderedProjectTemplate();
  expected = replaced(expected, "Name=\"problemC\"", "Name=\"sum\"");
  expected = replaced(expected, "<Dependencies />",
                      "<Dependencies><Project Name=\"cpplib\" /><Project Name=\"other\" />"
                      "</Dependencies>");
  // The text nodes around the two removed entries stay, which leaves two indents and the one
  // before the closing tag. The new entries are added after them.
  expected =
      replaced(expected,
               "\n    <File Name=\"problemC.cpp\" />\n    <File Name=\"problemC_test.cpp\" />"
               "\n  </VirtualDirectory>",
               "\n    \n    \n  <File Name=\"sum.cpp\" /><File Name=\"sum_test.cpp\" />"
               "</VirtualDirectory>");
  expected = replaced(expected, "Assembler=\"\">\n      </Compiler>",
                      "Assembler=\"\">\n      <IncludePath Value=\".\" />"
                      "<IncludePath Value=\"../cpplib\" /></Compiler>");
  // Library paths come before libraries, and both follow the white space that the element already
  // held.
  expected = replaced(expected, "<Linker Options=\"\">\n      </Linker>",
                      "<Linker Options=\"\">\n      <LibraryPath "
                      "Value=\"../cpplib/$(ConfigurationName)\" /><Library Value=\"cpplib\" />"
                      "</Linker>");
  // Every empty PostBuild gets the command, hence replacedAll here. In element text the writer
  // escapes the apostrophes and the ampersand of the command.
  expected = replacedAll(expected, "<PostBuild />",
                         "<PostBuild><Command Enabled=\"yes\">&#39;/opt/a &amp; b/velmo&#39; make"
                         "</Command></PostBuild>");
  EXPECT_EQ(madeFrom(kTemplate, project), expected);
}

// Paths, libraries, dependencies and a post-build command that are not set leave their elements as
// they were, with no blank entries added.
TEST(MakeCodeliteProjectTest, KeepsWhatTheProjectDoesNotNeed) {
  ProjectDefinition project;
  project.name = "PROBLEMC";
  project.sourceFiles = {"problemC.cpp", "problemC_test.cpp"};
  // The name matches without letter case, the file list matches and nothing
  // is added, so the template comes out as it was.
  EXPECT_EQ(madeFrom(kTemplate, project), renderedProjectTemplate());
}

// A changed attribute is taken out and put back in front, so Type moves from the end of each
// Configuration to its start. Settings is matched here with Type as its only attribute, so a move
// cannot show there.
TEST(MakeCodeliteProjectTest, StaticLibraryTypeGoesFirstInEveryConfiguration) {
  ProjectDefinition project;
  project.name = "problemC";
  project.sourceFiles = {"problemC.cpp", "problemC_test.cpp"};
  std::string expected = replaced(renderedProjectTemplate(), "<Settings Type=\"Executable\">",
                                  "<Settings Type=\"Static Library\">");
  for (const char* name : {"Debug", "Release"}) {
    // The pattern includes the configuration's name, so each round alters the expected text of
    // just that configuration.
    expected = replaced(expected,
                        "<Configuration Name=\"" + std::string(name) +
                            "\" CompilerType=\"g++\" DebuggerType=\"GNU gdb debugger\" "
                            "Type=\"Executable\"",
                        "<Configuration Type=\"Static Library\" Name=\"" + std::string(name) +
                            "\" CompilerType=\"g++\" DebuggerType=\"GNU gdb debugger\"");
  }
  EXPECT_EQ(madeFrom(kTemplate, project, kStaticLibraryProject), expected);
}

// The two kinds of message tell how a part is looked for: a search through the document says that
// it couldn't find the element, a step to a direct child says that there is no such child.
TEST(MakeCodeliteProjectTest, MissingPartsOfTheSkeletonAreNamed) {
  struct Case {
    std::string templateText;
    std::string error;
  };
  // Without the declaration the project element is the node the cursor starts on, and the search
  // looks only past that node, so the element is not found although it is there. Where an element
  // is renamed, its start and end tags change together, because a mismatch would already fail in
  // the parser, before the edit runs.
  const Case cases[] = {
      {replaced(kTemplate, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n", ""),
       "error: Couldn't find CodeLite_Project"},
      {replacedAll(kTemplate, "CodeLite_Project", "CodeLite_Proj"),
       "error: Couldn't find CodeLite_Project"},
      {replaced(replaced(kTemplate, "<Settings ", "<Setting "), "</Settings>", "</Setting>"),
       "error: No Settings child found"},
      {replaced(kTemplate, "VirtualDirectory Name=\"src\"", "VirtualDirectory Name=\"source\""),
       "error: Couldn't find VirtualDirectory"},
      {replaced(replaced(kTemplate, "<GlobalSettings>", "<Global>"), "</GlobalSettings>",
                "</Global>"),
       "error: No GlobalSettings child found"},
      {replaced(kTemplate, "<Linker Options=\"\">\n      </Linker>", ""),
       "error: No Linker child found"},
      {replaced(kTemplate, "<Dependencies/>", ""), "error: No Dependencies child found"},
  };
  ProjectDefinition project;
  project.name = "p";
  for (const Case& c : cases) {
    EXPECT_EQ(madeFrom(c.templateText, project), c.error);
  }
}

/// A project document whose source folder holds the entries.
std::string projectWithSources(const std::string& entries) {
  // The folder lib and the second src are there to mislead the search. Folder names are matched
  // without letter case, so SRC is the first fit, and the later src must come out untouched.
  return "<?xml version=\"1.0\"?>\n<CodeLite_Project><VirtualDirectory Name=\"lib\"/>"
         "<VirtualDirectory Name=\"SRC\">" +
         entries + "</VirtualDirectory><VirtualDirectory Name=\"src\"><File Name=\"x\"/>" +
         "</VirtualDirectory></CodeLite_Project>\n";
}

// Entries and names are paired off by count, not by position. With entries a, old, b and files c,
// b, a, the entries a and b each use up one name and stay in place, old finds none and goes, and
// the left-over c is added at the end. A different order alone is therefore no change.
TEST(SyncSourceFilesTest, MakesTheFirstSourceFolderListTheFiles) {
  struct Case {
    std::string entries;
    std::vector<std::string> files;
    bool changed;
    std::string result;
  };
  const Case cases[] = {
      {"<File Name=\"a\"/><File Name=\"b\"/>",
       {"b", "a"},
       false,
       "<File Name=\"a\" /><File Name=\"b\" />"},
      {"<File Name=\"a\"/><File Name=\"old\"/><File Name=\"b\"/>",
       {"c", "b", "a"},
       true,
       "<File Name=\"a\" /><File Name=\"b\" /><File Name=\"c\" />"},
      // Exact names: A.cpp is not a.cpp.
      {"<File Name=\"A.cpp\"/>", {"a.cpp"}, true, "<File Name=\"a.cpp\" />"},
      // A File without a name, and anything else, always stays.
      {"<File/> <Other Name=\"a\"/>", {}, false, "<File /> <Other Name=\"a\" />"},
      {"<File Name=\"a\"/><File/>", {}, true, "<File />"},
      // A name listed twice keeps two entries; an entry given twice for a name
      // listed once keeps one of them.
      {"<File Name=\"a\"/>", {"a", "a"}, true, "<File Name=\"a\" /><File Name=\"a\" />"},
      {"<File Name=\"a\"/><File Name=\"b\"/><File Name=\"a\"/>",
       {"a", "b"},
       true,
       "<File Name=\"a\" /><File Name=\"b\" />"},
  };
  for (const Case& c : cases) {
    XmlDocument document = parse(projectWithSources(c.entries));
    // Starts as the opposite of the expected value, so an edit that never assigns it fails the
    // check.
    bool changed = !c.changed;
    std::string endedOn;
    ASSERT_FALSE(runXmlEdit(document, [&](XmlCursor& cursor) {
      changed = syncSourceFiles(cursor, c.files);
      // The cursor has to end on the folder that was synced. Its Name tells SRC from the other two
      // folders.
      endedOn = *getAttribute("Name", cursor.node());
    }));
    EXPECT_EQ(changed, c.changed) << c.entries;
    EXPECT_EQ(endedOn, "SRC");
    EXPECT_EQ(renderXmlDocument(document),
              "<?xml version=\"1.0\" ?>\n<CodeLite_Project><VirtualDirectory Name=\"lib\" />"
              "<VirtualDirectory Name=\"SRC\">" +
                  c.result +
                  "</VirtualDirectory><VirtualDirectory Name=\"src\"><File Name=\"x\" />"
                  "</VirtualDirectory></CodeLite_Project>\n")
        << c.entries;
  }
}

// Everything inside the first PostBuild is replaced, here a line break and an old command, while a
// second PostBuild keeps its content.
TEST(SetPostBuildStepTest, FillsTheFirstPostBuildOrMakesOne) {
  struct Case {
    const char* configuration;
    const char* result;
  };
  const Case cases[] = {
      {"<Configuration/>",
       "<Configuration><PostBuild><Command Enabled=\"yes\">v make</Command></PostBuild>"
       "</Configuration>"},
      {"<Configuration><PostBuild>\n<Command>old</Command></PostBuild><PostBuild>x</PostBuild>"
       "</Configuration>",
       "<Configuration><PostBuild><Command Enabled=\"yes\">v make</Command></PostBuild>"
       "<PostBuild>x</PostBuild></Configuration>"},
  };
  for (const Case& c : cases) {
    // These texts have no declaration, so the cursor starts on Configuration itself and needs no
    // search.
    XmlDocument document = parse(c.configuration);
    ASSERT_FALSE(runXmlEdit(document, [](XmlCursor& cursor) {
      setPostBuildStep(cursor, "v make");
      // The cursor comes back to the element it started on, so a caller can go on editing the same
      // configuration.
      EXPECT_EQ(cursor.node().name, "Configuration");
    }));
    EXPECT_EQ(renderXmlDocument(document), std::string(c.result) + "\n");
  }
}

}  // namespace
}  // namespace velmo::codelite
