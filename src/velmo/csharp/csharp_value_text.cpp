/*
 * Turns a Topcoder value's type, dimension and name into pieces of C# source. csharpTypeName and
 * csharpSerializer do the real mapping; the others wrap their text with names, indentation and
 * line feeds. The two must stay in step, since a field declared with one is filled and printed
 * through the other.
 */
#include "velmo/csharp/csharp_value_text.h"

namespace velmo::csharp {
namespace {

// Returned as ordinary text rather than thrown, so it ends up inside the generated C#.
constexpr std::string_view kUnknownType = "ERROR: Unknown type";

std::string_view scalarTypeName(types::TopcoderType type) {
  switch (type) {
    case types::TopcoderType::TCInt:
      return "int";
    case types::TopcoderType::TCLong:
      return "long";
    case types::TopcoderType::TCDouble:
      return "double";
    case types::TopcoderType::TCString:
      return "string";
  }
  // Reached only by a value outside the four cases; scalarSerializer falls back to int likewise,
  // so type and serializer still agree.
  return "int";
}

std::string_view scalarSerializer(types::TopcoderType type) {
  switch (type) {
    case types::TopcoderType::TCInt:
      return "new Velmo.IntSerializer()";
    case types::TopcoderType::TCLong:
      return "new Velmo.LongSerializer()";
    case types::TopcoderType::TCDouble:
      return "new Velmo.DoubleSerializer()";
    case types::TopcoderType::TCString:
      return "new Velmo.StringSerializer()";
  }
  return "new Velmo.IntSerializer()";
}

}  // namespace

// Both are built level by level rather than recursively: the dimension has
// no upper limit, and a large one must not cost a deep recursion.

std::string csharpTypeName(types::TopcoderType type, std::int64_t dimension) {
  if (dimension < 0) return std::string(kUnknownType);
  std::string name(scalarTypeName(type));
  for (std::int64_t level = 0; level < dimension; ++level) name += "[]";
  return name;
}

std::string csharpSerializer(types::TopcoderType type, std::int64_t dimension) {
  if (dimension < 0) return std::string(kUnknownType);
  std::string expression;
  // TCInt with dimension 2 gives "Velmo.S.v(Velmo.S.v(new Velmo.IntSerializer()))"; dimension 0
  // leaves the bare serializer.
  for (std::int64_t level = 0; level < dimension; ++level) expression += "Velmo.S.v(";
  expression += scalarSerializer(type);
  // A negative dimension, which the cast would turn into a huge count, has already returned above.
  expression.append(static_cast<std::size_t>(dimension), ')');
  return expression;
}

std::string csharpDeclaration(const types::TopcoderValue& value) {
  return csharpTypeName(value.tcValueType, value.tcValueDimension) + " " + value.tcValueName;
}

std::string statementLine(std::string_view text) {
  return withLineFeed("        " + std::string(text));
}

types::TopcoderValue resultValue(const types::TopcoderValue& method) {
  return {"result", method.tcValueType, method.tcValueDimension};
}

std::string fieldLine(const types::TopcoderValue& value) {
  return withLineFeed("    static " + csharpDeclaration(value) + ";");
}

// The skipping lines come before every parameter, the first included, whereas readResultLine
// deserializes at once from the reader's current position.
std::string readInputLines(const types::TopcoderValue& parameter) {
  return statementLine("Velmo.TCSerializeUtil.SkipUpTo(reader, c => !char.IsWhiteSpace(c));") +
         statementLine("Velmo.TCSerializeUtil.SkipWhile(reader, char.IsWhiteSpace);") +
         statementLine(parameter.tcValueName + " = " +
                       csharpSerializer(parameter.tcValueType, parameter.tcValueDimension) +
                       ".Deserialize(reader);");
}

std::string readResultLine(const types::TopcoderValue& result) {
  return statementLine("result = " + csharpSerializer(result.tcValueType, result.tcValueDimension) +
                       ".Deserialize(reader);");
}

// Unlike readResultLine this uses the value's own name, so it serves the input fields as well as
// the result.
std::string writeValueLine(const types::TopcoderValue& value) {
  return statementLine(csharpSerializer(value.tcValueType, value.tcValueDimension) +
                       ".Serialize(writer, " + value.tcValueName + ");");
}

}  // namespace velmo::csharp
