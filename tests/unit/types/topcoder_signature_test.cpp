/*
 * Checks the two levels at which the names of a signature are judged. A single name is tested
 * alone and gives a bare reason; a whole descriptor adds the role and the quoted name to that
 * reason, and also brings in clashes between names and with those of the generated code. An empty
 * optional means there is no objection.
 */
#include "velmo/types/topcoder_signature.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace velmo::types {
namespace {

TEST(TopcoderNameErrorTest, AcceptsOnlyPlainIdentifiersNoLanguageReadsOtherwise) {
  // The refused words go beyond C++: object and params are C# keywords. Letters must be ASCII, so
  // a valid UTF-8 é is refused too. A leading underscore passes before a small letter (_x1) but
  // not before a capital (_Count), which C++ reserves.
  const std::pair<std::string_view, std::optional<std::string>> cases[] = {
      {"count", std::nullopt},
      {"_x1", std::nullopt},
      {"N", std::nullopt},
      {"main", std::nullopt},
      {"final", std::nullopt},
      {"", "is not an identifier"},
      {"1a", "is not an identifier"},
      {"a-b", "is not an identifier"},
      {"caf\xC3\xA9", "is not an identifier"},
      {"a b", "is not an identifier"},
      {"class", "is a keyword"},
      {"and", "is a keyword"},
      {"co_await", "is a keyword"},
      {"object", "is a keyword"},
      {"params", "is a keyword"},
      {"await", "is a keyword"},
      {"a__b", "is reserved for the compiler"},
      {"_Count", "is reserved for the compiler"},
      {"NULL", "is a standard library macro"},
      {"errno", "is a standard library macro"},
      {"velmo_char", "is reserved for velmo"},
      {"VELMO_TC_PARAM", "is reserved for velmo"},
  };
  for (const auto& [name, error] : cases) EXPECT_EQ(topcoderNameError(name), error) << name;
}

// Sets names alone; types and dimensions keep their defaults, so the outcome of a case rests on
// its names.
TopcoderProblemDescriptor signature(std::string className, std::string method,
                                    std::vector<std::string> parameters) {
  TopcoderProblemDescriptor descriptor{std::move(className), {std::move(method)}, {}};
  for (std::string& name : parameters) descriptor.tcMethodParameters.push_back({std::move(name)});
  return descriptor;
}

TEST(TopcoderSignatureErrorTest, NamesTheFirstNameAtFault) {
  struct Case {
    TopcoderProblemDescriptor descriptor;
    std::optional<std::string> error;
  };
  // A parameter may share the method's name, as count does in the first row, but not the class
  // name. That comparison minds case: beside class A, the parameter a passes and A is refused. A
  // line feed in a name is shown as \x0a, which keeps the reason on one line.
  const Case cases[] = {
      {signature("Grid", "count", {"rows", "result", "sol", "count", "main"}), std::nullopt},
      {signature("class", "in", {"in"}), "class name \"class\" is a keyword"},
      {signature("A", "B", {"a\nb"}), "parameter name \"a\\x0ab\" is not an identifier"},
      {signature("solve", "m", {}), "class name \"solve\" is used by the generated code"},
      {signature("vector", "m", {}), "class name \"vector\" is a type name of the generated code"},
      {signature("A", "A", {}), "method name \"A\" is the class name"},
      {signature("A", "m", {"a", "A"}), "parameter name \"A\" is the class name"},
      {signature("A", "m", {"a", "b", "a"}), "parameter name \"a\" is given twice"},
      {signature("A", "m", {"vector"}),
       "parameter name \"vector\" is a type name of the generated code"},
      {signature("A", "m", {"std"}), "parameter name \"std\" is a type name of the generated code"},
      {signature("A", "m", {"errorMessage"}),
       "parameter name \"errorMessage\" is used by the generated test program"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(topcoderSignatureError(c.descriptor), c.error) << c.descriptor.tcClassName;
  }
}

}  // namespace
}  // namespace velmo::types
