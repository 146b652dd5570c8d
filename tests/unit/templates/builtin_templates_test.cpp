/*
 * Checks the template table built into the executable from three sides: its names and their order,
 * its bytes against the files in the source tree, and the text and XML details that code
 * generators build on. The tests share no fixture and change nothing; they read the same constant
 * table through iteration or lookup by name. Later tests dereference a lookup result directly, so
 * they rely on the names that the first test pins. The XML tests go through one parsing helper and
 * then query the document.
 */
#include "velmo/templates/builtin_templates.h"

#include <gtest/gtest.h>

#include <pugixml.hpp>
#include <set>
#include <string>
#include <vector>

#include "support/files.h"

namespace velmo::templates {
namespace {

TEST(BuiltinTemplatesTest, TableHoldsTheTwelveTemplatesInTheirOrder) {
  // The comparison is of whole vectors, so an added, dropped or moved entry fails as much as a
  // renamed one.
  const std::vector<std::string_view> expected = {
      "codelite_project_template.project",
      "codelite_workspace_template.workspace",
      "main_template.cs",
      "solution_template.cpp",
      "solution_template.cs",
      "test_template.cs",
      "topcoder_serialize.h",
      "topcoder_solution_template.cpp",
      "topcoder_solution_template.cs",
      "vs_common.props",
      "main_template.cpp",
      "test_template.cpp",
  };
  std::vector<std::string_view> names;
  for (const BuiltinTemplate& entry : builtinTemplates()) names.push_back(entry.name);
  EXPECT_EQ(names, expected);
}

TEST(BuiltinTemplatesTest, EachNameFindsItsOwnEntryOnly) {
  for (const BuiltinTemplate& entry : builtinTemplates()) {
    // Addresses are compared, not contents: the lookup must return the table's own entry, and a
    // second entry with the same name would fail here.
    EXPECT_EQ(findBuiltinTemplate(entry.name), &entry) << entry.name;
  }
  // Near misses that must give null: the empty name, another letter case, a missing extension, a
  // path in front and a trailing space. The match is on the exact name.
  for (std::string_view name : {"", "MAIN_TEMPLATE.CPP", "main_template", "./main_template.cpp",
                                "templates/main_template.cpp", "main_template.cpp "}) {
    EXPECT_EQ(findBuiltinTemplate(name), nullptr) << name;
  }
}

// The embedded bytes are the files of resources/templates, so that an edit of
// a template file reaches the executable.
TEST(BuiltinTemplatesTest, TextsAreTheTemplateFilesByteForByte) {
  for (const BuiltinTemplate& entry : builtinTemplates()) {
    // The file is read when the test runs, so the source tree must still be at the path compiled
    // in.
    std::string file = velmo::test_support::readFile(
        std::string(VELMO_SOURCE_DIR) + "/resources/templates/" + std::string(entry.name));
    EXPECT_EQ(entry.text, file) << entry.name;
  }
}

TEST(BuiltinTemplatesTest, TextsUseLineFeedsAndOnlyThePropertySheetHasAMark) {
  for (const BuiltinTemplate& entry : builtinTemplates()) {
    SCOPED_TRACE(entry.name);
    ASSERT_FALSE(entry.text.empty());
    EXPECT_EQ(entry.text.find('\r'), std::string_view::npos);
    std::string_view body = entry.text;
    if (entry.name == "vs_common.props") {
      // The mark has to be cut off before the byte loop below, because its three bytes all have
      // the high bit set. The assertion also guarantees that there are three bytes to remove.
      ASSERT_TRUE(body.starts_with("\xEF\xBB\xBF"));
      body.remove_prefix(3);
      EXPECT_TRUE(body.ends_with("</Project>"));
    } else {
      EXPECT_TRUE(body.ends_with("\n"));
    }
    for (char c : body) {
      // A byte from 0x80 up leaves a non-zero result here, so a single accented letter in UTF-8
      // fails twice, once for each of its bytes.
      EXPECT_EQ(static_cast<unsigned char>(c) & 0x80, 0) << "non-ASCII byte";
    }
  }
}

TEST(BuiltinTemplatesTest, SolutionTemplatesCarryThePoweredByLine) {
  for (std::string_view name :
       {"solution_template.cpp", "solution_template.cs", "topcoder_solution_template.cpp",
        "topcoder_solution_template.cs"}) {
    // The line feeds at both ends of the searched text demand a complete line that is not the
    // first one of the file.
    EXPECT_NE(findBuiltinTemplate(name)->text.find(
                  "\n// Powered by velmo (code generator, tester, and library code inliner)\n"),
              std::string_view::npos)
        << name;
  }
  // The generators append their class to these two, after one empty line.
  EXPECT_TRUE(
      findBuiltinTemplate("topcoder_solution_template.cpp")->text.ends_with("inliner)\n\n"));
  EXPECT_TRUE(findBuiltinTemplate("topcoder_solution_template.cs")->text.ends_with("inliner)\n\n"));
  // These two must end with a closing brace and one empty line, so that text appended to them
  // starts on a fresh line.
  EXPECT_TRUE(findBuiltinTemplate("main_template.cs")->text.ends_with("}\n\n"));
  EXPECT_TRUE(findBuiltinTemplate("solution_template.cs")->text.ends_with("}\n\n"));
}

// Looks the template up and parses it with pugixml's default options. The helper returns a value,
// so it can't use the ASSERT macros; after a parse error it still returns the document, and the
// caller's check of the root element ends the test.
pugi::xml_document parse(std::string_view name) {
  pugi::xml_document document;
  std::string_view text = findBuiltinTemplate(name)->text;
  pugi::xml_parse_result result = document.load_buffer(text.data(), text.size());
  EXPECT_TRUE(result) << name << ": " << result.description();
  return document;
}

TEST(BuiltinTemplatesTest, CodeliteProjectHasTheElementsTheGeneratorEdits) {
  pugi::xml_document document = parse("codelite_project_template.project");
  pugi::xml_node project = document.child("CodeLite_Project");
  ASSERT_TRUE(project);
  EXPECT_STREQ(project.attribute("Name").value(), "problemC");
  // A plain name in XPath selects direct children, so nested folders would not be counted.
  EXPECT_EQ(project.select_nodes("VirtualDirectory").size(), 1u);
  pugi::xml_node sources = project.child("VirtualDirectory");
  EXPECT_STREQ(sources.attribute("Name").value(), "src");
  EXPECT_EQ(sources.select_nodes("File").size(), 2u);
  EXPECT_TRUE(project.child("Dependencies"));
  EXPECT_EQ(project.select_nodes("Settings/GlobalSettings").size(), 1u);
  EXPECT_TRUE(project.select_node("Settings/GlobalSettings/Compiler").node());
  EXPECT_TRUE(project.select_node("Settings/GlobalSettings/Linker").node());

  pugi::xpath_node_set configurations = project.select_nodes("Settings/Configuration");
  // Must stop the test on a wrong count, since the next lines index both configurations.
  ASSERT_EQ(configurations.size(), 2u);
  EXPECT_STREQ(configurations[0].node().attribute("Name").value(), "Debug");
  EXPECT_STREQ(configurations[1].node().attribute("Name").value(), "Release");
  for (const pugi::xpath_node& configuration : configurations) {
    pugi::xml_node node = configuration.node();
    EXPECT_STREQ(node.attribute("Type").value(), "Executable");
    EXPECT_TRUE(node.child("PostBuild"));
    // pugixml returns an empty node for a missing child and an empty string for a missing
    // attribute, so a chain like this fails the comparison instead of crashing.
    EXPECT_STREQ(node.child("General").attribute("WorkingDirectory").value(),
                 "$(ProjectPath)/.velmoproblem/test");
    // The parser has decoded the entities by now, so the value is compared with real angle
    // brackets.
    EXPECT_STREQ(node.child("Environment").attribute("EnvVarSetName").value(), "<Use Defaults>");
  }
  EXPECT_STREQ(
      configurations[1].node().child("Compiler").child("Preprocessor").attribute("Value").value(),
      "NDEBUG");
}

TEST(BuiltinTemplatesTest, CodeliteWorkspaceHasItsBuildMatrix) {
  pugi::xml_document document = parse("codelite_workspace_template.workspace");
  pugi::xml_node workspace = document.child("CodeLite_Workspace");
  ASSERT_TRUE(workspace);
  EXPECT_STREQ(workspace.attribute("Name").value(), "velmo");
  EXPECT_STREQ(workspace.child("Project").attribute("Path").value(), "problemA/problemA.project");
  pugi::xpath_node_set configurations =
      workspace.select_nodes("BuildMatrix/WorkspaceConfiguration");
  ASSERT_EQ(configurations.size(), 2u);
  // The second workspace configuration has to map its project to the project's own Release
  // configuration.
  EXPECT_STREQ(configurations[1].node().child("Project").attribute("ConfigName").value(),
               "Release");
}

TEST(BuiltinTemplatesTest, PropertySheetDefinesTheSecureWarningsMacro) {
  pugi::xml_document document = parse("vs_common.props");
  // pugixml compares element names without resolving namespaces, so a default xmlns on the root
  // doesn't hide them from this path. The trailing %(PreprocessorDefinitions) is how MSBuild keeps
  // the definitions inherited from elsewhere.
  EXPECT_STREQ(
      document.select_node("/Project/ItemDefinitionGroup/ClCompile/PreprocessorDefinitions")
          .node()
          .text()
          .get(),
      "_CRT_SECURE_NO_WARNINGS;%(PreprocessorDefinitions)");
}

}  // namespace
}  // namespace velmo::templates
