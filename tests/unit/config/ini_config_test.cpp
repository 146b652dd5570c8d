/*
 * Fixes the behaviour of the INI reader, writer, lookups and edits, including the exact wording of
 * their errors. Text goes through a lexer and then a token stage into a map of sections, which can
 * be rendered, queried or copied with a change. Expected errors are compared as whole strings, so
 * positions, escapes and the order of the expectations are all part of the contract. Option names
 * keep their case when parsed but are lower-cased by lookups and by setOption, a difference that
 * many of the expected values rest on.
 */
#include "velmo/config/ini_config.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmo::config {
namespace {

// For texts that must parse. The error is only read when the expectation fails, because the
// streamed message is evaluated on failure alone; the test then goes on with a default value.
IniConfig parse(std::string_view text) {
  Result<IniConfig, ConfigError> result = parseIniText(emptyIniConfig(), text);
  EXPECT_TRUE(result.ok()) << text << " -> " << describeError(result.error());
  return result.ok() ? *result : IniConfig{};
}

// For texts that must not parse. An unexpected success returns a word that matches no expected
// error, so it shows up as an ordinary mismatch.
std::string parseFailure(std::string_view text) {
  Result<IniConfig, ConfigError> result = parseIniText(emptyIniConfig(), text);
  if (result.ok()) return "parsed";
  return describeError(result.error());
}

// A missing section comes back as a marker option rather than as an empty map, so comparing with
// empty options proves that the section exists.
IniConfig::Options section(const IniConfig& config, const std::string& name) {
  auto found = config.sections.find(name);
  return found == config.sections.end() ? IniConfig::Options{{"<missing>", ""}} : found->second;
}

// The expected text holds two levels of escaping: the message is quoted inside the error, and
// quotes within the message are escaped again. Raw strings keep that readable.
struct ParseErrorCase {
  std::string text;
  std::string shown;
};

TEST(IniParseTest, SyntaxErrorsShowLineColumnAndExpectations) {
  // For the tab case, "[core]" fills columns 1 to 6, the first tab moves from 7 to 9 and the
  // second from 9 to 17. The two bytes of the accented letter are decoded to one character, code
  // 233.
  const std::vector<ParseErrorCase> cases = {
      {"[]\n",
       R"t(Config parser error: (ParseError "\"(string)\" (line 1, column 2):\nunexpected \"]\"","lexer"))t"},
      {"[core\n",
       R"t(Config parser error: (ParseError "\"(string)\" (line 1, column 6):\nunexpected \"\\n\"\nexpecting \"]\"","lexer"))t"},
      {"[core",
       R"t(Config parser error: (ParseError "\"(string)\" (line 1, column 6):\nunexpected end of input\nexpecting \"]\"","lexer"))t"},
      {"[core] x\n",
       R"t(Config parser error: (ParseError "\"(string)\" (line 1, column 8):\nunexpected 'x'\nexpecting whitespace, start of comment, end of input or End of line","lexer"))t"},
      {"[core]]\n",
       R"t(Config parser error: (ParseError "\"(string)\" (line 1, column 7):\nunexpected ']'\nexpecting whitespace, start of comment or empty line","lexer"))t"},
      {"=value\n",
       R"t(Config parser error: (ParseError "\"(string)\" (line 1, column 1):\nunexpected '='\nexpecting end of input, whitespace, start of comment, empty line, start of section or key/value option","lexer"))t"},
      {"[core]\n  x = 1\n",
       R"t(Config parser error: (ParseError "\"(string)\" (line 3, column 1):\nunexpected (\"(string)\" (line 3, column 1),EXTENSIONLINE \"x = 1\")\nexpecting end of input","parser"))t"},
      {"[s]\n  x",
       R"t(Config parser error: (ParseError "\"(string)\" (line 2, column 4):\nunexpected (\"(string)\" (line 2, column 4),EXTENSIONLINE \"x\")\nexpecting end of input","parser"))t"},
      // "[" followed by a line end or the end of the text.
      {"[\r\n",
       R"t(Config parser error: (ParseError "\"(string)\" (line 1, column 2):\nunexpected \"\\r\"","lexer"))t"},
      {"[",
       R"t(Config parser error: (ParseError "\"(string)\" (line 1, column 2):\nunexpected end of input","lexer"))t"},
      // Tabs move to the next column 8k + 1; a non-ASCII character shows its code.
      {"[core]\t\t\xC3\xA9\n",
       R"t(Config parser error: (ParseError "\"(string)\" (line 1, column 17):\nunexpected '\\233'\nexpecting whitespace, start of comment, end of input or End of line","lexer"))t"},
      {"a=1\n\n: b\n",
       R"t(Config parser error: (ParseError "\"(string)\" (line 3, column 1):\nunexpected ':'\nexpecting end of input, whitespace, start of comment, empty line, start of section or key/value option","lexer"))t"},
      // A CR alone ends a line but is counted as a column.
      {"a=1\r=x\n",
       R"t(Config parser error: (ParseError "\"(string)\" (line 1, column 5):\nunexpected '='\nexpecting end of input, whitespace, start of comment, empty line, start of section or key/value option","lexer"))t"},
      // The whole text is lexed before the token stage reports anything.
      {"[s]\n  orphan\n[t\n",
       R"t(Config parser error: (ParseError "\"(string)\" (line 3, column 3):\nunexpected \"\\n\"\nexpecting \"]\"","lexer"))t"},
      // A continuation before any option, even with options of DEFAULT later.
      {"  lead\na=1\n",
       R"t(Config parser error: (ParseError "\"(string)\" (line 2, column 1):\nunexpected (\"(string)\" (line 2, column 1),EXTENSIONLINE \"lead\")\nexpecting end of input","parser"))t"},
  };
  for (const ParseErrorCase& c : cases) EXPECT_EQ(parseFailure(c.text), c.shown) << c.text;
}

// One text covers the line rules together: options before any header, comments on their own line
// or after a header, all three line endings, and a last line without one.
TEST(IniParseTest, LinesCommentsAndContinuations) {
  const IniConfig config = parse(
      "# heading\n"
      "; other\n"
      "#\n"
      "top = level\n"
      "[ core ] # note\n"
      "   ; indented comment\n"
      "a = 1 ; note\n"
      "b=c=d\n"
      "c:d=e\n"
      "foo bar\n"
      "m = line1\n"
      "\n"
      "# between\n"
      "   line2\n"
      "\tline3  \n"
      "e =\n"
      "  f\n"
      "[s];x\r\n"
      "Language = cpp\r"
      "x[1] = y");
  // Options that stand before the first header belong to DEFAULT.
  EXPECT_EQ(section(config, "DEFAULT"), (IniConfig::Options{{"top", "level"}}));
  // A comment after a value is part of the value. The name ends at the first "=" or ":", so
  // "b=c=d" gives "c=d" and "c:d=e" gives "d=e"; a line with neither is a name with an empty
  // value. Blank and comment lines do not end a continued value and leave nothing in it. "e ="
  // followed by an indented f keeps its empty first line, hence the leading newline.
  EXPECT_EQ(section(config, "core"), (IniConfig::Options{{"a", "1 ; note"},
                                                         {"b", "c=d"},
                                                         {"c", "d=e"},
                                                         {"foo bar", ""},
                                                         {"m", "line1\nline2\nline3"},
                                                         {"e", "\nf"}}));
  // The lone CR after cpp ends that line, otherwise the next option would be swallowed by the
  // value. The upper-case L shows that parsing keeps the case of names.
  EXPECT_EQ(section(config, "s"), (IniConfig::Options{{"Language", "cpp"}, {"x[1]", "y"}}));
}

TEST(IniParseTest, SectionsAndOptionsMerge) {
  // A repeated section replaces the earlier one; a later DEFAULT replaces the
  // options that stood before the first header.
  const IniConfig config = parse("x=0\n[s]\na=1\na=2\n[s]\nb=2\n[DEFAULT]\ny=1\n[Core]\n");
  // Options are not merged across the repeated header: a, given twice in the first block, is gone
  // altogether.
  EXPECT_EQ(section(config, "s"), (IniConfig::Options{{"b", "2"}}));
  EXPECT_EQ(section(config, "DEFAULT"), (IniConfig::Options{{"y", "1"}}));
  // Section names are case-sensitive, and a header with no options still creates its section.
  EXPECT_EQ(section(config, "Core"), IniConfig::Options{});
  EXPECT_FALSE(config.sections.contains("core"));

  // An indented header is a continuation line.
  const IniConfig indented = parse("[core]\na=1\n  [cpp]\nb=2\n");
  EXPECT_EQ(section(indented, "core"), (IniConfig::Options{{"a", "1\n[cpp]"}, {"b", "2"}}));
  EXPECT_FALSE(indented.sections.contains("cpp"));

  // U+FEFF is ordinary text: the header after it is part of an option name.
  const IniConfig bom = parse("\xEF\xBB\xBF[core]\na=1\n");
  EXPECT_EQ(section(bom, "DEFAULT"), (IniConfig::Options{{"\xEF\xBB\xBF[core]", ""}, {"a", "1"}}));

  // The start value's options fill in what the text lacks, under lower-cased names.
  IniConfig start = emptyIniConfig();
  start.sections["s"] = {{"A", "start"}, {"b", "start"}};
  start.sections["t"] = {{"C", "3"}};
  start.expansionDepth = 4;
  // b stands in both, so the text wins; a comes only from the start value, and t is kept although
  // the text never mentions it. The expansion depth is a setting of the start value that parsing
  // must carry over.
  Result<IniConfig, ConfigError> merged = parseIniText(start, "[s]\nb=file\n");
  ASSERT_TRUE(merged.ok());
  EXPECT_EQ(section(*merged, "s"), (IniConfig::Options{{"a", "start"}, {"b", "file"}}));
  EXPECT_EQ(section(*merged, "t"), (IniConfig::Options{{"c", "3"}}));
  EXPECT_EQ(merged->expansionDepth, 4);
}

// DEFAULT exists even when the text holds nothing, yet an empty DEFAULT is left out when
// rendering, so such a text renders to nothing.
TEST(IniParseTest, EmptyTextsGiveAnEmptyDefault) {
  for (std::string_view text : {"", "# only\n\n; comments\n", "   \n\t\n", "\r\n\r"}) {
    const IniConfig config = parse(text);
    EXPECT_EQ(config.sections.size(), 1u) << text;
    EXPECT_EQ(section(config, "DEFAULT"), IniConfig::Options{}) << text;
    EXPECT_EQ(renderIniText(config), "") << text;
  }
}

// Sections and options come out in byte order, upper case before lower: B, DEFAULT, Z, a. An empty
// value keeps the blank after its colon, further lines of a value are indented by four spaces, and
// an empty section other than DEFAULT still gets its header. A percent sign is written as it
// stands, since rendering does not expand or escape.
TEST(IniRenderTest, LayoutIsFixed) {
  IniConfig config = emptyIniConfig();
  config.sections["a"] = {{"z", "1"}, {"b", ""}};
  config.sections["Z"] = {{"m", "line1\nline2"}};
  config.sections["B"] = {};
  config.sections["DEFAULT"] = {{"d", "50%"}};
  EXPECT_EQ(renderIniText(config),
            "[B]\n\n"
            "[DEFAULT]\nd: 50%\n\n"
            "[Z]\nm: line1\n    line2\n\n"
            "[a]\nb: \nz: 1\n\n");

  // The empty DEFAULT that emptyIniConfig brings along leaves no header in the output.
  IniConfig core = emptyIniConfig();
  core.sections["core"] = {{"language", "cpp"}};
  EXPECT_EQ(renderIniText(core), "[core]\nlanguage: cpp\n\n");
}

// The reader takes a lone CR as a line end, so a value written with one unchanged could open a
// section of its own when read back. CR and CRLF are therefore both written as an indented new
// line.
TEST(IniRenderTest, CarriageReturnsInValuesCannotStartLines) {
  IniConfig config = emptyIniConfig();
  config.sections["s"] = {{"a", "x\r[evil]\r\ny\rz"}};
  EXPECT_EQ(renderIniText(config), "[s]\na: x\n    [evil]\n    y\n    z\n\n");
  const IniConfig back = parse(renderIniText(config));
  // The value does not come back byte for byte: its CRs have become newlines, but it is still a
  // single value of the same section.
  EXPECT_EQ(section(back, "s"), (IniConfig::Options{{"a", "x\n[evil]\ny\nz"}}));
  EXPECT_FALSE(back.sections.contains("evil"));
}

// Chosen to hold what a reader could misread: separators and comment signs within a value, a name
// in mixed case, references that must stay unexpanded, a value of several lines and a section
// without options.
TEST(IniRenderTest, RenderThenParseRoundTrips) {
  IniConfig config = emptyIniConfig();
  config.sections["DEFAULT"] = {{"velmo", "%(velmoroot)s/x"}};
  config.sections["core"] = {{"features", "codelite, other"}, {"Mixed", "a:b=c;#d"}};
  config.sections["cpp"] = {{"clang_options", "-std=c++20\n-O2\n-I%(velmoRoot)s/include"}};
  config.sections["empty"] = {};
  const IniConfig back = parse(renderIniText(config));
  EXPECT_EQ(back.sections, config.sections);
  EXPECT_EQ(renderIniText(back), renderIniText(config));
}

TEST(IniRenderTest, SectionNamesOfBlanksSurviveTheRoundTrip) {
  // Names are trimmed when read, but one of blanks only would trim to nothing
  // and come out as "[]", which no reader accepts.
  const IniConfig config = parse("[ core ]\na=1\n[ ]\nb=2\n[\t]\nc=3\n");
  EXPECT_EQ(section(config, "core"), (IniConfig::Options{{"a", "1"}}));
  EXPECT_EQ(section(config, " "), (IniConfig::Options{{"b", "2"}}));
  EXPECT_EQ(section(config, "\t"), (IniConfig::Options{{"c", "3"}}));
  const IniConfig back = parse(renderIniText(config));
  EXPECT_EQ(back.sections, config.sections);
}

// Section names must match exactly while the requested option is lower-cased, so LANGUAGE finds
// "language" and the entry stored as "Language" is never returned. DEFAULT is consulted even when
// the section does not exist, which is why "other" and "default" both yield d. Once that fails
// too, the error tells a missing section from a missing option and shows the lower-cased name.
TEST(IniLookupTest, PlainLookupFallsBackToDefault) {
  const IniConfig config =
      parse("[DEFAULT]\nshared = d\n[core]\nlanguage = cpp\nLanguage = Cpp\nshared = own\n");
  // Folds value and error into one string so that both can be compared in the same way.
  const auto get = [&](std::string_view s, std::string_view o) {
    Result<std::string, ConfigError> value = lookupOption(config, s, o);
    return value.ok() ? *value : describeError(value.error());
  };
  EXPECT_EQ(get("core", "language"), "cpp");
  EXPECT_EQ(get("core", "LANGUAGE"), "cpp");
  EXPECT_EQ(get("core", "shared"), "own");
  EXPECT_EQ(get("other", "shared"), "d");
  EXPECT_EQ(get("default", "shared"), "d");
  EXPECT_EQ(get("Core", "language"),
            R"t(Config parser error: (NoSection "Core","get (Core/language)"))t");
  EXPECT_EQ(get("t", "A"), R"t(Config parser error: (NoSection "t","get (t/a)"))t");
  EXPECT_EQ(get("core", "B"), R"t(Config parser error: (NoOption "b","get (core/b)"))t");

  // Without the fallback, the lookup in "other" that gave d above has nowhere left to look.
  IniConfig noFallback = config;
  noFallback.defaultFallback = false;
  EXPECT_FALSE(lookupOption(noFallback, "other", "shared").ok());
}

// The value is stored as option a of section s; the expected text is either its expansion or the
// full error.
struct ExpansionCase {
  std::string value;
  std::string expected;
};

// "%%" becomes a plain percent sign and the result is not scanned again, so "%%(b)s" ends as
// "%(b)s". Errors name the option whose value is malformed, s/bad rather than s/a in the last
// case. Columns follow the tab rule of the parser: in "\ttwo %y" the tab leads to column 9, "two "
// fills 9 to 12, and the percent sign stands at 13.
TEST(IniLookupTest, ExpansionAndItsErrors) {
  const std::vector<ExpansionCase> cases = {
      {"50%%", "50%"},
      {"%%(b)s", "%(b)s"},
      {"%(b)s %(b)s", "bee bee"},
      {"%(B)s", "bee"},
      {"%(viadefault)s", "local"},
      {"50%",
       R"t(Config parser error: (InterpolationError "\"s/a\" (line 1, column 3):\nunexpected end of input\nexpecting \"%(\"","interpolatingAccess"))t"},
      {"%x",
       R"t(Config parser error: (InterpolationError "\"s/a\" (line 1, column 1):\nunexpected \"x\"\nexpecting \"%(\"","interpolatingAccess"))t"},
      {"%()s",
       R"t(Config parser error: (InterpolationError "\"s/a\" (line 1, column 3):\nunexpected \")\"\nexpecting interpolation name","interpolatingAccess"))t"},
      {"%(",
       R"t(Config parser error: (InterpolationError "\"s/a\" (line 1, column 3):\nunexpected end of input\nexpecting interpolation name","interpolatingAccess"))t"},
      {"%(b",
       R"t(Config parser error: (InterpolationError "\"s/a\" (line 1, column 4):\nunexpected end of input\nexpecting end of interpolation name","interpolatingAccess"))t"},
      {"%(b)",
       R"t(Config parser error: (InterpolationError "\"s/a\" (line 1, column 4):\nunexpected end of input\nexpecting \")s\"","interpolatingAccess"))t"},
      {"%(b)x",
       R"t(Config parser error: (InterpolationError "\"s/a\" (line 1, column 4):\nunexpected \"x\"\nexpecting \")s\"","interpolatingAccess"))t"},
      {"one\n\ttwo %y",
       R"t(Config parser error: (InterpolationError "\"s/a\" (line 2, column 13):\nunexpected \"y\"\nexpecting \"%(\"","interpolatingAccess"))t"},
      {"%(c)s",
       R"t(Config parser error: (InterpolationError "unresolvable interpolation reference to \"c\"","interpolatingAccess"))t"},
      {"%(a)s",
       R"t(Config parser error: (InterpolationError "maximum interpolation depth exceeded","interpolatingAccess"))t"},
      {"%(bad)s",
       R"t(Config parser error: (InterpolationError "\"s/bad\" (line 1, column 1):\nunexpected end of input\nexpecting \"%(\"","interpolatingAccess"))t"},
  };
  for (const ExpansionCase& c : cases) {
    IniConfig config = emptyIniConfig();
    // viadefault is found in DEFAULT, but its reference to local is resolved from the requested
    // section, giving "local" and not "dflt". An option that refers to itself has no check of its
    // own and ends at the depth limit.
    config.sections["DEFAULT"] = {{"viadefault", "%(local)s"}, {"local", "dflt"}};
    config.sections["s"] = {{"a", c.value}, {"b", "bee"}, {"local", "local"}, {"bad", "%"}};
    Result<std::string, ConfigError> value = lookupExpanded(10, config, "s", "a");
    EXPECT_EQ(value.ok() ? *value : describeError(value.error()), c.expected) << c.value;
  }
}

TEST(IniLookupTest, ExpansionDepthCountsTheRequestedValue) {
  // o1 -> o2 -> ... -> oN, the last one plain.
  const auto chain = [](int length) {
    const auto name = [](int i) { return std::string("o").append(std::to_string(i)); };
    IniConfig config = emptyIniConfig();
    config.sections["s"] = {};
    for (int i = 1; i < length; ++i)
      config.sections["s"][name(i)] = std::string("%(").append(name(i + 1)).append(")s");
    config.sections["s"][name(length)] = "end";
    return config;
  };
  // The requested value counts as the first level: with a limit of 10, a chain of ten values
  // resolves and one of eleven fails on its last step.
  Result<std::string, ConfigError> ten = lookupExpanded(10, chain(10), "s", "o1");
  ASSERT_TRUE(ten.ok()) << describeError(ten.error());
  EXPECT_EQ(*ten, "end");
  Result<std::string, ConfigError> eleven = lookupExpanded(10, chain(11), "s", "o1");
  ASSERT_FALSE(eleven.ok());
  EXPECT_EQ(eleven.error().kind, ConfigErrorKind::InterpolationError);
  EXPECT_EQ(eleven.error().text, "maximum interpolation depth exceeded");
  // lookup() expands only when the value says so.
  IniConfig expanding = chain(2);
  // The start configuration has no expansion depth set, so the reference is returned as written
  // until the next line sets one.
  EXPECT_EQ(*lookup(expanding, "s", "o1"), "%(o2)s");
  expanding.expansionDepth = 10;
  EXPECT_EQ(*lookup(expanding, "s", "o1"), "end");
}

// Both edits return a changed copy or an error and leave their argument as it was.
TEST(IniSetTest, SetOptionAndAddSection) {
  const IniConfig config = parse("[core]\nLanguage = cpp\n");
  Result<IniConfig, ConfigError> set = setOption(config, "core", "Language", "cs");
  ASSERT_TRUE(set.ok());
  // The name is lower-cased when set, so the parsed "Language" is not overwritten and both entries
  // stand side by side. A lookup then finds the new one.
  EXPECT_EQ(section(*set, "core"), (IniConfig::Options{{"Language", "cpp"}, {"language", "cs"}}));
  EXPECT_EQ(renderIniText(*set), "[core]\nLanguage: cpp\nlanguage: cs\n\n");
  EXPECT_EQ(section(config, "core"), (IniConfig::Options{{"Language", "cpp"}}));

  Result<IniConfig, ConfigError> missing = setOption(config, "t", "A", "x");
  ASSERT_FALSE(missing.ok());
  // Here the error repeats the option name as given, A, while the lookup errors show it
  // lower-cased.
  EXPECT_EQ(describeError(missing.error()),
            R"t(Config parser error: (NoSection "t","set (t/A)"))t");

  // DEFAULT can be written without being added first, even in a default-constructed value; any
  // other section must exist.
  Result<IniConfig, ConfigError> intoDefault = setOption(IniConfig{}, "DEFAULT", "K", "v");
  ASSERT_TRUE(intoDefault.ok());
  EXPECT_EQ(section(*intoDefault, "DEFAULT"), (IniConfig::Options{{"k", "v"}}));

  Result<IniConfig, ConfigError> added = addSection(config, "cpp");
  ASSERT_TRUE(added.ok());
  EXPECT_EQ(section(*added, "cpp"), IniConfig::Options{});
  // Adding an existing section is an error, not a silent success, whereas a repeated header in a
  // parsed text simply replaces the earlier one.
  Result<IniConfig, ConfigError> again = addSection(*added, "cpp");
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(describeError(again.error()),
            R"t(Config parser error: (SectionAlreadyExists "cpp","add_section"))t");
}

}  // namespace
}  // namespace velmo::config
