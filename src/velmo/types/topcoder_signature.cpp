#include "velmo/types/topcoder_signature.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace velmo::types {

namespace {

// C++20 keywords and alternative tokens.
constexpr std::string_view kCppKeywords[] = {
    "alignas",       "alignof",     "and",
    "and_eq",        "asm",         "auto",
    "bitand",        "bitor",       "bool",
    "break",         "case",        "catch",
    "char",          "char8_t",     "char16_t",
    "char32_t",      "class",       "compl",
    "concept",       "const",       "consteval",
    "constexpr",     "constinit",   "const_cast",
    "continue",      "co_await",    "co_return",
    "co_yield",      "decltype",    "default",
    "delete",        "do",          "double",
    "dynamic_cast",  "else",        "enum",
    "explicit",      "export",      "extern",
    "false",         "float",       "for",
    "friend",        "goto",        "if",
    "inline",        "int",         "long",
    "mutable",       "namespace",   "new",
    "noexcept",      "not",         "not_eq",
    "nullptr",       "operator",    "or",
    "or_eq",         "private",     "protected",
    "public",        "register",    "reinterpret_cast",
    "requires",      "return",      "short",
    "signed",        "sizeof",      "static",
    "static_assert", "static_cast", "struct",
    "switch",        "template",    "this",
    "thread_local",  "throw",       "true",
    "try",           "typedef",     "typeid",
    "typename",      "union",       "unsigned",
    "using",         "virtual",     "void",
    "volatile",      "wchar_t",     "while",
    "xor",           "xor_eq",
};

// C# keywords: the reserved ones, and "await", which Mono's compiler reads as
// an operator in expressions even outside async code (the other contextual
// keywords are identifiers there).
constexpr std::string_view kCsKeywords[] = {
    "abstract",  "as",       "await",      "base",    "bool",     "break",     "byte",
    "case",      "catch",    "char",       "checked", "class",    "const",     "continue",
    "decimal",   "default",  "delegate",   "do",      "double",   "else",      "enum",
    "event",     "explicit", "extern",     "false",   "finally",  "fixed",     "float",
    "for",       "foreach",  "goto",       "if",      "implicit", "in",        "int",
    "interface", "internal", "is",         "lock",    "long",     "namespace", "new",
    "null",      "object",   "operator",   "out",     "override", "params",    "private",
    "protected", "public",   "readonly",   "ref",     "return",   "sbyte",     "sealed",
    "short",     "sizeof",   "stackalloc", "static",  "string",   "struct",    "switch",
    "this",      "throw",    "true",       "try",     "typeof",   "uint",      "ulong",
    "unchecked", "unsafe",   "ushort",     "using",   "virtual",  "void",      "volatile",
    "while",
};

// Object-like macros of the C library that the generated sources' headers
// define: a name among them is replaced before the compiler sees it.
constexpr std::string_view kLibraryMacros[] = {
    "NULL",         "EOF",        "errno",        "stdin",          "stdout",
    "stderr",       "BUFSIZ",     "FILENAME_MAX", "FOPEN_MAX",      "TMP_MAX",
    "L_tmpnam",     "SEEK_SET",   "SEEK_CUR",     "SEEK_END",       "EXIT_SUCCESS",
    "EXIT_FAILURE", "RAND_MAX",   "MB_CUR_MAX",   "CHAR_BIT",       "MB_LEN_MAX",
    "SCHAR_MIN",    "SCHAR_MAX",  "UCHAR_MAX",    "CHAR_MIN",       "CHAR_MAX",
    "SHRT_MIN",     "SHRT_MAX",   "USHRT_MAX",    "INT_MIN",        "INT_MAX",
    "UINT_MAX",     "LONG_MIN",   "LONG_MAX",     "ULONG_MAX",      "LLONG_MIN",
    "LLONG_MAX",    "ULLONG_MAX", "EDOM",         "ERANGE",         "EILSEQ",
    "HUGE_VAL",     "INFINITY",   "NAN",          "CLOCKS_PER_SEC", "WEOF",
    "assert",
};

// Names the generated code writes unqualified wherever a name of the
// signature is in scope: the type names of the values and the std namespace.
constexpr std::string_view kGeneratedTypeNames[] = {"string", "vector", "std"};

// Names the test programs declare or call in the functions that declare the
// method's parameters (the C++ test template's solve and customChecker): a
// parameter named like one of them hides it or is declared twice.
constexpr std::string_view kTestProgramNames[] = {
    "in",         "out",         "input", "userOutput", "judgeOutput", "errorMessage",
    "userResult", "judgeResult", "solve", "tcread",     "tcwrite",
};

template <std::size_t N>
bool contains(const std::string_view (&names)[N], std::string_view name) {
  return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

bool isIdentifier(std::string_view name) {
  if (name.empty() || isAsciiDigit(name.front())) return false;
  return std::all_of(name.begin(), name.end(),
                     [](char c) { return isAsciiLetter(c) || isAsciiDigit(c) || c == '_'; });
}

bool startsWithVelmo(std::string_view name) {
  constexpr std::string_view kPrefix = "velmo_";
  if (name.size() < kPrefix.size()) return false;
  for (std::size_t i = 0; i < kPrefix.size(); ++i) {
    char c = name[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kPrefix[i]) return false;
  }
  return true;
}

// The name in double quotes, with quotes, backslashes and control characters
// escaped, so that whatever was typed shows on one line.
std::string quoted(std::string_view name) {
  std::string text = "\"";
  for (char c : name) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      text += '\\';
      text += c;
    } else if (byte < 0x20 || byte == 0x7f) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned>(byte));
      text += escape;
    } else {
      text += c;
    }
  }
  return text + "\"";
}

std::string fault(std::string_view what, std::string_view name, std::string_view reason) {
  return std::string(what) + " name " + quoted(name) + " " + std::string(reason);
}

std::optional<std::string> nameFault(std::string_view what, std::string_view name) {
  if (std::optional<std::string> error = topcoderNameError(name)) return fault(what, name, *error);
  if (contains(kGeneratedTypeNames, name)) {
    return fault(what, name, "is a type name of the generated code");
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> topcoderNameError(std::string_view name) {
  if (!isIdentifier(name)) return "is not an identifier";
  if (contains(kCppKeywords, name) || contains(kCsKeywords, name)) return "is a keyword";
  if (name.find("__") != std::string_view::npos ||
      (name.size() >= 2 && name[0] == '_' && name[1] >= 'A' && name[1] <= 'Z')) {
    return "is reserved for the compiler";
  }
  if (contains(kLibraryMacros, name)) return "is a standard library macro";
  if (startsWithVelmo(name)) return "is reserved for velmo";
  return std::nullopt;
}

std::optional<std::string> topcoderSignatureError(const TopcoderProblemDescriptor& descriptor) {
  const std::string& className = descriptor.tcClassName;
  if (auto error = nameFault("class", className)) return error;
  // The bridge function the test program calls is named solve.
  if (className == "solve") return fault("class", className, "is used by the generated code");
  const std::string& method = descriptor.tcMethod.tcValueName;
  if (auto error = nameFault("method", method)) return error;
  if (method == className) return fault("method", method, "is the class name");
  const std::vector<TopcoderValue>& parameters = descriptor.tcMethodParameters;
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    const std::string& name = parameters[i].tcValueName;
    if (auto error = nameFault("parameter", name)) return error;
    if (name == className) return fault("parameter", name, "is the class name");
    if (contains(kTestProgramNames, name)) {
      return fault("parameter", name, "is used by the generated test program");
    }
    for (std::size_t j = 0; j < i; ++j) {
      if (parameters[j].tcValueName == name) return fault("parameter", name, "is given twice");
    }
  }
  return std::nullopt;
}

}  // namespace velmo::types
