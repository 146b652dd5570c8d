#include "velmo/csharp/csharp_names.h"

#include <algorithm>
#include <array>

namespace velmo::csharp {
namespace {

// The language's reserved words, the compiler's own undocumented ones, and
// "await", which the compiler refuses as a plain name outside async code too.
// Sorted for the binary search.
constexpr std::array<std::string_view, 82> kReservedWords = {
    "__arglist", "__makeref", "__reftype", "__refvalue", "abstract",  "as",       "await",
    "base",      "bool",      "break",     "byte",       "case",      "catch",    "char",
    "checked",   "class",     "const",     "continue",   "decimal",   "default",  "delegate",
    "do",        "double",    "else",      "enum",       "event",     "explicit", "extern",
    "false",     "finally",   "fixed",     "float",      "for",       "foreach",  "goto",
    "if",        "implicit",  "in",        "int",        "interface", "internal", "is",
    "lock",      "long",      "namespace", "new",        "null",      "object",   "operator",
    "out",       "override",  "params",    "private",    "protected", "public",   "readonly",
    "ref",       "return",    "sbyte",     "sealed",     "short",     "sizeof",   "stackalloc",
    "static",    "string",    "struct",    "switch",     "this",      "throw",    "true",
    "try",       "typeof",    "uint",      "ulong",      "unchecked", "unsafe",   "ushort",
    "using",     "virtual",   "void",      "volatile",   "while",
};

}  // namespace

std::string csharpIdentifier(std::string_view name) {
  // Built by appending: "@" + std::string(...) trips a false -Wrestrict in g++ 12.
  std::string identifier;
  if (std::binary_search(kReservedWords.begin(), kReservedWords.end(), name)) identifier += '@';
  identifier += name;
  return identifier;
}

std::string freshName(std::string name, const std::set<std::string, std::less<>>& taken) {
  while (taken.count(name) != 0) name += '_';
  return name;
}

}  // namespace velmo::csharp
