/*
 * Parses short snippets with clang and checks the helpers that turn declarations and tokens into
 * source positions, text and keys. Most tests take a declaration from findDecl, pass its location
 * to a helper and compare the result with a position that locationOf finds by searching the
 * snippet's text. Declarations and locations belong to the parsed unit, which must stay alive
 * while they are used. The last tests check the compiler command built from a list of options.
 */
#include "support/source_location.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clang/AST/ASTContext.h"
#include "clang/AST/Decl.h"
#include "clang/AST/DeclTemplate.h"
#include "clang/Frontend/ASTUnit.h"
#include "clang/Tooling/CompilationDatabase.h"
#include "clang/Tooling/Tooling.h"

namespace velmo::internal {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

// Parses code as C++17 without any header.
std::unique_ptr<clang::ASTUnit> parse(const std::string &code) {
  return clang::tooling::buildASTFromCodeWithArgs(code, {"-std=c++17", "-nostdinc"}, "input.cpp");
}

// Looks at the top level of the file and returns the first match, or null. A class template is
// found as its ClassTemplateDecl, not as the record inside it, and a name within a namespace or
// class is not found.
const clang::NamedDecl *findDecl(clang::ASTUnit &unit, const std::string &name) {
  for (const clang::Decl *decl : unit.getASTContext().getTranslationUnitDecl()->decls()) {
    const auto *named = llvm::dyn_cast<clang::NamedDecl>(decl);
    if (named != nullptr && named->getNameAsString() == name)
      return named;
  }
  return nullptr;
}

// The location in the main file of the first occurrence of text.
clang::SourceLocation locationOf(clang::ASTUnit &unit, const std::string &text) {
  const clang::SourceManager &sourceManager = unit.getSourceManager();
  clang::FileID mainFile = sourceManager.getMainFileID();
  llvm::StringRef buffer = sourceManager.getBufferData(mainFile);
  size_t offset = buffer.find(text);
  // ASSERT_NE does not compile in a function that returns a value, so a missing text is recorded
  // as a failure, with the text in the message.
  EXPECT_NE(offset, llvm::StringRef::npos) << text;
  return sourceManager.getLocForStartOfFile(mainFile).getLocWithOffset(offset);
}

// A template and the class it describes share one location, the name Box, so the location alone
// cannot tell them apart. The kind in the upper 32 bits does.
TEST(DeclKeyTest, PacksLocationLowAndKindHigh) {
  auto unit = parse("template <class T> struct Box { T value; };\nint plain;\n");
  const auto *boxTemplate = llvm::cast<clang::ClassTemplateDecl>(findDecl(*unit, "Box"));
  const clang::CXXRecordDecl *boxRecord = boxTemplate->getTemplatedDecl();

  ASSERT_EQ(boxTemplate->getLocation(), boxRecord->getLocation());
  EXPECT_NE(getDeclKey(boxTemplate), getDeclKey(boxRecord));

  const clang::NamedDecl *plain = findDecl(*unit, "plain");
  DeclKey key = getDeclKey(plain);
  EXPECT_EQ(key & 0xFFFFFFFFu, plain->getLocation().getRawEncoding());
  EXPECT_EQ(key >> 32, static_cast<DeclKey>(plain->getKind()));
}

// A strict order must be false for equal positions, or ordered containers would treat one position
// as two. The copy matters because such containers store their own comparator.
TEST(SourceLocationComparatorTest, IsAStrictOrderOfTranslationUnitPositions) {
  auto unit = parse("int first;\nint second;\n");
  SourceLocationComparator before(unit->getSourceManager());
  SourceLocationComparator copy = before;
  clang::SourceLocation first = locationOf(*unit, "first");
  clang::SourceLocation second = locationOf(*unit, "second");

  EXPECT_TRUE(before(first, second));
  EXPECT_FALSE(before(second, first));
  EXPECT_FALSE(before(first, first));
  EXPECT_TRUE(copy(first, second));
}

// No macro is involved, so clang's own range must come back unchanged. Its end is the start of the
// last token, here the 7, not the semicolon.
TEST(ExpansionRangeTest, PlainDeclarationKeepsItsRange) {
  auto unit = parse("unsigned long counter = 7;\n");
  const clang::NamedDecl *counter = findDecl(*unit, "counter");
  const clang::SourceManager &sourceManager = unit->getSourceManager();

  EXPECT_EQ(getExpansionStart(sourceManager, counter), counter->getBeginLoc());
  EXPECT_EQ(getExpansionEnd(sourceManager, counter), counter->getEndLoc());
}

// The declaration's own locations lie inside the macro expansion. They must map to the call on the
// second line: its start at DECLARE and its end at the closing parenthesis. The search text
// includes "(int" to skip the same name in the #define.
TEST(ExpansionRangeTest, MacroMadeDeclarationCoversTheInvocation) {
  auto unit = parse("#define DECLARE(type, name) type name\nDECLARE(int, made) ;\n");
  const clang::NamedDecl *made = findDecl(*unit, "made");
  const clang::SourceManager &sourceManager = unit->getSourceManager();

  EXPECT_EQ(getExpansionStart(sourceManager, made), locationOf(*unit, "DECLARE(int"));
  EXPECT_EQ(getExpansionEnd(sourceManager, made), locationOf(*unit, ") ;"));
}

struct TokenSearchCase {
  const char *name;
  const char *code;
  const char *declaration; // the search starts at this declaration's name
  bool fromEnd;            // or at the end of its range
  clang::tok::TokenKind wanted;
  // The position compared is the first occurrence of this text in code, so it must be long enough
  // to be unique up to there: "; //" rather than ";" when an earlier semicolon exists.
  const char *expected; // text at the found token, or null for none
};

class TokenSearchTest : public ::testing::TestWithParam<TokenSearchCase> {};

// The search looks at one token after the start, skipping blanks and comments, and gives an
// invalid location if that token is not of the wanted kind.
TEST_P(TokenSearchTest, FindsOnlyTheNextToken) {
  const TokenSearchCase &search = GetParam();
  auto unit = parse(search.code);
  const clang::NamedDecl *decl = findDecl(*unit, search.declaration);
  ASSERT_NE(decl, nullptr);

  clang::SourceLocation found =
      findTokenAfterLocation(search.fromEnd ? decl->getEndLoc() : decl->getLocation(),
                             unit->getASTContext(), search.wanted);

  if (search.expected == nullptr) {
    EXPECT_TRUE(found.isInvalid());
    return;
  }
  EXPECT_EQ(found, locationOf(*unit, search.expected));
}

// In InitialiserComesFirst the token after x is "=", so the later semicolon does not count;
// starting from the end of the range, at 1, finds it. In the macro cases y ends its expansion, so
// the search goes on behind the whole call, while q has ", other" after it inside the expansion
// and gives nothing. Keywords are wanted as raw_identifier because a raw lexer does not tell them
// from names.
const TokenSearchCase tokenSearchCases[] = {
    {"SemiAcrossComment", "int x /* note */ ; // tail\n", "x", false, clang::tok::semi, "; //"},
    {"SemiOnNextLine", "int x\n  ;\n", "x", false, clang::tok::semi, ";"},
    {"InitialiserComesFirst", "int x = 1;\n", "x", false, clang::tok::semi, nullptr},
    {"SemiAfterInitialiser", "int x = 1 ;\n", "x", true, clang::tok::semi, ";"},
    {"CommaOfDeclaratorList", "int a , b;\n", "a", false, clang::tok::comma, ", b"},
    {"DirectiveInBetween", "int x\n#define LATER 1\n;\n", "x", false, clang::tok::semi, nullptr},
    {"AfterWholeFunctionLikeMacro", "#define DECLARE(name) int name\nDECLARE(y) ;\n", "y", false,
     clang::tok::semi, ";"},
    {"MiddleOfMacroExpansion", "#define TWO(name) int name, other\nTWO(q);\n", "q", false,
     clang::tok::comma, nullptr},
    {"KeywordIsRawIdentifier", "namespace n {} namespace m {}\n", "n", true,
     clang::tok::raw_identifier, "namespace m"},
    {"OnlyTheFirstTokenCounts", "namespace n {} namespace m {}\n", "n", true, clang::tok::l_brace,
     nullptr},
};

INSTANTIATE_TEST_SUITE_P(Cases, TokenSearchTest, ::testing::ValuesIn(tokenSearchCases),
                         [](const auto &info) { return std::string(info.param.name); });

// This plain test can share the name, because the parameterised suite is registered as
// Cases/TokenSearchTest.
TEST(TokenSearchTest, SemiHelperSearchesForSemicolon) {
  auto unit = parse("int x // note\n;\nint y = 2;\n");
  clang::ASTContext &context = unit->getASTContext();

  EXPECT_EQ(findSemiAfterLocation(findDecl(*unit, "x")->getEndLoc(), context),
            locationOf(*unit, ";\nint y"));
  EXPECT_TRUE(findSemiAfterLocation(findDecl(*unit, "y")->getLocation(), context).isInvalid());
}

// Returns the arguments clang would get for concat.cpp, without the tool's name. A null database
// is reported as a failure and gives an empty list, so that the caller's comparison fails too
// instead of crashing.
std::vector<std::string> commandFor(const std::vector<std::string> &options) {
  auto database = createCompilationDatabase(options);
  EXPECT_NE(database, nullptr);
  if (database == nullptr)
    return {};
  std::vector<clang::tooling::CompileCommand> commands = database->getCompileCommands("concat.cpp");
  EXPECT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].Directory, ".");
  // The first word names the tool, not an option.
  const std::vector<std::string> &commandLine = commands[0].CommandLine;
  return {commandLine.begin() + 1, commandLine.end()};
}

// The end is exclusive: from a up to the semicolon gives "a = N", as written and not expanded to
// 3. Reversed ends or a location inside a macro expansion at either end give no text.
TEST(FileTextTest, OnlyBetweenTwoEndsOfOneBuffer) {
  auto unit = parse("#define N 3\nint a = N;\n");
  const clang::SourceManager &sourceManager = unit->getSourceManager();
  const clang::SourceLocation a = locationOf(*unit, "a =");
  const clang::SourceLocation semi = locationOf(*unit, ";");
  const auto *init = llvm::cast<clang::VarDecl>(findDecl(*unit, "a"))->getInit();
  // The expansion of N: its spelling lies in the macro's definition.
  const clang::SourceLocation macro = init->getBeginLoc();
  // The two macro checks below mean something only if this location really comes from an
  // expansion.
  ASSERT_TRUE(macro.isMacroID());

  EXPECT_EQ(getFileText(sourceManager, a, semi), std::optional<llvm::StringRef>("a = N"));
  EXPECT_EQ(getFileText(sourceManager, semi, a), std::nullopt);
  EXPECT_EQ(getFileText(sourceManager, macro, semi), std::nullopt);
  EXPECT_EQ(getFileText(sourceManager, a, macro), std::nullopt);
}

struct TrailingCommentCase {
  const char *name;
  const char *code;
  // Found by its first occurrence in code, so the comment must be sought behind the first such
  // token.
  const char *token;    // the search starts at this token
  const char *expected; // the comment found, or null for none
};

class TrailingCommentTest : public ::testing::TestWithParam<TrailingCommentCase> {};

TEST_P(TrailingCommentTest, FindsTheCommentThatEndsTheLine) {
  const TrailingCommentCase &search = GetParam();
  auto unit = parse(search.code);
  const clang::SourceManager &sourceManager = unit->getSourceManager();
  const clang::SourceRange found =
      findTrailingComment(sourceManager, unit->getLangOpts(), locationOf(*unit, search.token));
  if (search.expected == nullptr) {
    EXPECT_TRUE(found.isInvalid());
    return;
  }
  ASSERT_TRUE(found.isValid());
  // The found range ends at the comment's last character, while getFileText stops before its end,
  // hence the step of one.
  EXPECT_EQ(getFileText(sourceManager, found.getBegin(), found.getEnd().getLocWithOffset(1)),
            std::optional<llvm::StringRef>(search.expected));
}

// A block comment counts only if nothing but the line's end follows it: with "int b;" behind it
// there is no result. The last case has no line feed, so the end of the file must end the line as
// well.
const TrailingCommentCase trailingCommentCases[] = {
    {"LineComment", "namespace a {\n}  // namespace a\nint b;\n", "}", "// namespace a"},
    {"BlockComment", "int a; /* the a */\nint b;\n", ";", "/* the a */"},
    {"CodeAfterTheComment", "int a; /* the a */ int b;\n", ";", nullptr},
    {"CommentOnTheNextLine", "int a;\n// about b\nint b;\n", ";", nullptr},
    {"NoComment", "int a; int b;\n", ";", nullptr},
    {"AtTheEndOfTheFile", "int a;  // last", ";", "// last"},
};

INSTANTIATE_TEST_SUITE_P(Cases, TrailingCommentTest, ::testing::ValuesIn(trailingCommentCases),
                         [](const auto &info) { return std::string(info.param.name); });

// The first declaration has no line feed before it, so the start of the file must count as the
// start of a line. A space and a tab both count as blanks.
TEST(FirstOnLineTest, OnlyBlanksBefore) {
  auto unit = parse("int a;\n  \tint b; int c;\n");
  const clang::SourceManager &sourceManager = unit->getSourceManager();
  EXPECT_TRUE(isFirstOnLine(sourceManager, locationOf(*unit, "int a")));
  EXPECT_TRUE(isFirstOnLine(sourceManager, locationOf(*unit, "int b")));
  EXPECT_FALSE(isFirstOnLine(sourceManager, locationOf(*unit, "int c")));
}

// The resource directory, where clang keeps its built-in headers, is added after the caller's
// options and before the file name. The macro is a string literal, joined to the flag at compile
// time.
TEST(CompilationDatabaseTest, GivesTheOptionsInOrderWithClangsResourceDir) {
  std::vector<std::string> command = commandFor({"-std=c++17", "-DONLINE_JUDGE", "-I", "lib"});

  EXPECT_THAT(command, ElementsAre("-std=c++17", "-DONLINE_JUDGE", "-I", "lib",
                                   "-resource-dir=" VELMO_CLANG_RESOURCE_DIR, "concat.cpp"));
}

// Either -nostdinc or a resource directory of the caller's own is enough to keep the default one
// out; a second one could override the caller's choice.
TEST(CompilationDatabaseTest, OwnHeaderSetUpGetsNoResourceDir) {
  std::vector<std::string> command = commandFor({"-target", "x86_64-linux", "-nostdinc"});
  EXPECT_THAT(command, ElementsAre("-target", "x86_64-linux", "-nostdinc", "concat.cpp"));

  command = commandFor({"-resource-dir=/opt/clang"});
  EXPECT_THAT(command, Not(Contains("-resource-dir=" VELMO_CLANG_RESOURCE_DIR)));
}

// The refusal is a null pointer, not an empty database, so a caller must test the result before
// asking it for commands.
TEST(CompilationDatabaseTest, EmptyWhenClangRejectsTheOptions) {
  EXPECT_EQ(createCompilationDatabase({"-E"}), nullptr);
}

} // namespace
} // namespace velmo::internal
