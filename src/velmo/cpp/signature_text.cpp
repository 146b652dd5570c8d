/*
 * Turns the types and names of a Topcoder signature into pieces of C++ text. A declaration is a
 * type name followed by the value's name; a parameter list joins such declarations, while an
 * argument list joins the names alone. Both lists keep the order of the vector, so a call built
 * from the same values matches its function.
 */
#include "velmo/cpp/signature_text.h"

#include "velmo/util/join_text.h"

namespace velmo::cpp {

namespace {

std::string_view scalarTypeName(types::TopcoderType type) {
  switch (type) {
    case types::TopcoderType::TCInt:
      return "int";
    case types::TopcoderType::TCLong:
      return "long long";
    case types::TopcoderType::TCDouble:
      return "double";
    case types::TopcoderType::TCString:
      return "string";
  }
  // A value that matches no case is written as int.
  return "int";
}

}  // namespace

std::string cppTypeName(types::TopcoderType type, std::int64_t dimension) {
  // Built from the inside out rather than recursively: the dimension has no
  // upper limit, and a deep recursion must not be what a large one costs.
  std::string name(scalarTypeName(type));
  // A dimension of 0 or less leaves the scalar name as it is. TCInt with dimension 2 goes from int
  // to vector<int> to vector<vector<int> >; before C++11, two adjacent closing brackets were read
  // as a shift operator.
  for (std::int64_t level = 1; level <= dimension; ++level) {
    name = "vector<" + name + (level == 1 ? ">" : " >");
  }
  return name;
}

std::string cppParameterDecl(const types::TopcoderValue& value) {
  return cppTypeName(value.tcValueType, value.tcValueDimension) + " " + value.tcValueName;
}

std::string commaSeparated(const std::vector<std::string>& items) {
  return util::joinText(items, ", ");
}

std::string cppParameterList(const std::vector<types::TopcoderValue>& values) {
  std::vector<std::string> declarations;
  declarations.reserve(values.size());
  for (const types::TopcoderValue& value : values) declarations.push_back(cppParameterDecl(value));
  return commaSeparated(declarations);
}

std::string cppArgumentList(const std::vector<types::TopcoderValue>& values) {
  std::vector<std::string> names;
  names.reserve(values.size());
  for (const types::TopcoderValue& value : values) names.push_back(value.tcValueName);
  return commaSeparated(names);
}

}  // namespace velmo::cpp
