/*
 * Checks which files of the "cpplib" folder count as library sources, and how the library project
 * is created or updated from them. The two paths fail differently: when a new project can't be
 * made from the template, the command stops with an error, while an existing project that can't be
 * updated only causes a printed message. Input and output faults of the file system are a third
 * kind and pass through as exceptions.
 */
#include "velmo/codelite/library_project.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "codelite/codelite_workspace.h"
#include "velmo/codelite/xml_parser.h"
#include "velmo/util/io_error.h"

namespace velmo::codelite {
namespace {

namespace fs = std::filesystem;
using test_support::StepOutcome;

class LibraryProjectTest : public test_support::CodeliteWorkspaceTest {
 protected:
  // The fixture makes a new context for each run, so a second call in the same test starts from
  // what is on disk.
  StepOutcome generate() {
    return run([](config::Context& context) { generateCpplibProject(context); });
  }

  /// The Name of each File of the project's source folder, in order.
  std::vector<std::string> listedSources() {
    const XmlDocument document = test_support::parse(readText("cpplib/cpplib.project"));
    std::vector<std::string> names;
    for (const XmlNode& top : document.forest) {
      for (const XmlNode& folder : top.children) {
        // Only folders directly below a top-level node are visited; sources in nested folders
        // would not be listed.
        if (!isElementNamed("VirtualDirectory", folder)) continue;
        for (const XmlNode& file : folder.children) {
          // Nodes without a Name attribute are skipped. The node's own element name isn't checked.
          if (auto name = getAttribute("Name", file)) names.push_back(*name);
        }
      }
    }
    return names;
  }
};

// The extension has to be exactly ".cpp" or ".h", so "c.CPP", "d.H" and "b.hpp" are left out,
// while "x.tar.h" and even a bare ".h" count. Subfolders are not searched, and the directory
// "dir.h" isn't taken for a header. The names with the byte 0xFF, which is not valid UTF-8, and
// with the control character 0x01, which XML 1.0 doesn't allow, are left out too.
TEST_F(LibraryProjectTest, ListsTheCppAndHFilesOfTheFolderItself) {
  const fs::path folder = root_ / "cpplib";
  for (const char* name : {"a.cpp", "Z.h", "b.hpp", "c.CPP", "d.H", "notes.txt", "x.tar.h",
                           "readme", ".h", "util/x.cpp", "dir.h/y.h", "bad\xFF.h", "ctl\x01.h"}) {
    velmo::test_support::writeFile(folder / name, "");
  }
  // A relative link target is resolved from the link's own folder, so "link.h" leads to a real
  // file and is listed, while "dangling.h" leads nowhere and is not.
  fs::create_symlink("a.cpp", folder / "link.h");
  fs::create_symlink("missing.cpp", folder / "dangling.h");
  // The order is by byte value, which puts the dot before capitals and capitals before small
  // letters.
  EXPECT_EQ(listCpplibSources(folder),
            (std::vector<std::string>{".h", "Z.h", "a.cpp", "link.h", "x.tar.h"}));
}

TEST_F(LibraryProjectTest, CreatesAStaticLibraryProjectAndKeepsItsSourcesUpToDate) {
  writeText("cpplib/a.cpp", "");
  writeText("cpplib/b.h", "");
  StepOutcome outcome = generate();
  EXPECT_EQ(outcome.error, "");
  EXPECT_EQ(outcome.printed, "cpplib.project for Codelite successfully generated.\n");
  const std::string created = readText("cpplib/cpplib.project");
  EXPECT_NE(created.find("<CodeLite_Project Name=\"cpplib\""), std::string::npos);
  EXPECT_NE(created.find("<Settings Type=\"Static Library\">"), std::string::npos);
  EXPECT_EQ(listedSources(), (std::vector<std::string>{"a.cpp", "b.h"}));

  // The user's own changes stay; the list follows the folder.
  writeText("cpplib/cpplib.project",
            test_support::replaced(test_support::replaced(created, "-O2;", "-O3;"),
                                   "<File Name=\"b.h\" />",
                                   "<File Name=\"b.h\" /><File Name=\"X.CPP\" />"));
  // By now the project lists "a.cpp", "b.h" and the hand-added "X.CPP", which isn't in the folder.
  // With "a.cpp" removed and "c.cpp" added, the update has to drop two entries and add one,
  // leaving "b.h" and "c.cpp".
  fs::remove(root_ / "cpplib" / "a.cpp");
  writeText("cpplib/c.cpp", "");
  outcome = generate();
  // A successful update prints nothing; the success line belongs to creation alone.
  EXPECT_EQ(outcome.printed, "");
  EXPECT_EQ(outcome.error, "");
  EXPECT_EQ(listedSources(), (std::vector<std::string>{"b.h", "c.cpp"}));
  // The changed compiler flag survives, which shows that the existing file was edited and not made
  // anew from the template.
  EXPECT_NE(readText("cpplib/cpplib.project").find("-O3;"), std::string::npos);
}

TEST_F(LibraryProjectTest, AnExistingProjectThatCannotBeUpdatedIsReported) {
  struct Case {
    std::string content;
    std::string printed;
    bool rewritten;
  };
  const std::string path = (root_ / "cpplib" / "cpplib.project").string();
  const std::string withoutSources =
      "<?xml version=\"1.0\"?>\n<CodeLite_Project Name=\"cpplib\"><Settings/></CodeLite_Project>";
  // An empty file counts as a document without elements, so it lacks the root element instead of
  // failing to parse. The unclosed document is 18 + 29 = 47 characters long, and the mismatch is
  // reported at that last column. Only the first case parses and has the root element, so it alone
  // is written back.
  const Case cases[] = {
      {withoutSources, "Couldn't update cpplib.project: Couldn't find VirtualDirectory\n", true},
      {"", "Couldn't update cpplib.project: Couldn't find CodeLite_Project\n", false},
      {"<CodeLite_Project><VirtualDirectory Name=\"src\">",
       "Couldn't update cpplib.project: Couldn't parse " + path +
           ": Start-end tags mismatch at line 1, column 47\n",
       false},
      {"<a>\xFF</a>",
       "Couldn't update cpplib.project: Couldn't parse " + path +
           ": Cannot decode byte '\\xff': decodeUtf8Safe: Invalid UTF-8 stream\n",
       false},
  };
  for (const Case& c : cases) {
    writeText("cpplib/cpplib.project", c.content);
    writeText("cpplib/a.cpp", "");
    const StepOutcome outcome = generate();
    EXPECT_EQ(outcome.error, "");
    EXPECT_EQ(outcome.printed, c.printed);
    // A document without a source folder is written back as it was parsed.
    const std::string expected =
        c.rewritten ? renderXmlDocument(test_support::parse(c.content)) : c.content;
    EXPECT_EQ(readText("cpplib/cpplib.project"), expected);
  }
}

TEST_F(LibraryProjectTest, ATemplateThatCannotMakeTheLibraryStopsTheCommand) {
  const std::string original = test_support::builtinText("codelite_project_template.project");
  const std::string templatePath =
      (root_ / "templates" / "codelite_project_template.project").string();
  struct Case {
    std::string templateText;
    std::string error;
  };
  // The first case renames the opening and the closing tag together, so the template stays
  // well-formed and the missing Settings element is what fails. The last text is 18 characters
  // long, which gives the reported column.
  const Case cases[] = {
      {test_support::replaced(test_support::replaced(original, "<Settings ", "<Setting "),
                              "</Settings>", "</Setting>"),
       "Couldn't create cpplib.project: No Settings child found"},
      {test_support::replaced(original, "<General ", "<Special "),
       "Couldn't create cpplib.project: No General child found"},
      {"", "Couldn't create cpplib.project: Couldn't find CodeLite_Project"},
      {"<CodeLite_Project>", "Couldn't create cpplib.project: Couldn't parse " + templatePath +
                                 ": Start-end tags mismatch at line 1, column 18"},
  };
  // A failed round leaves no project file behind, so the next one again takes the path that
  // creates the project. The folder itself is made before the failure and stays.
  for (const Case& c : cases) {
    setUserTemplate("codelite_project_template.project", c.templateText);
    const StepOutcome outcome = generate();
    EXPECT_EQ(outcome.error, c.error);
    EXPECT_EQ(outcome.printed, "");
    EXPECT_TRUE(fs::is_directory(root_ / "cpplib"));
    EXPECT_FALSE(fs::exists(root_ / "cpplib" / "cpplib.project"));
  }
}

TEST_F(LibraryProjectTest, ATemplateWithoutConfigurationsStillMakesTheLibrary) {
  const std::string original = test_support::builtinText("codelite_project_template.project");
  // Cuts from the first Configuration element up to the closing Settings tag. The search strings
  // include the indentation, so they depend on the layout of the built-in template.
  const std::size_t from = original.find("    <Configuration ");
  const std::size_t to = original.find("  </Settings>");
  setUserTemplate("codelite_project_template.project",
                  original.substr(0, from) + original.substr(to));
  const StepOutcome outcome = generate();
  EXPECT_EQ(outcome.error, "");
  EXPECT_EQ(outcome.printed, "cpplib.project for Codelite successfully generated.\n");
  // With the configurations gone, no OutputFile setting may appear from elsewhere.
  EXPECT_EQ(readText("cpplib/cpplib.project").find("OutputFile"), std::string::npos);
}

TEST_F(LibraryProjectTest, ADirectoryAtTheProjectPathIsAnIoFailure) {
  fs::create_directories(root_ / "cpplib" / "cpplib.project");
  // The fixture catches only command errors and turns them into text, so this exception leaves
  // generate() and can be checked directly.
  EXPECT_THROW(generate(), util::IoError);
}

}  // namespace
}  // namespace velmo::codelite
