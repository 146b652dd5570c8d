// The C# fragments of one Topcoder value from which the generated solution
// class and test harness are assembled: its type, the serializer that reads
// and writes its text form, and the harness lines that declare, read and
// write it. Names are written as C# identifiers (csharp_names.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "velmo/types/problem.h"
#include "velmo/util/join_text.h"

namespace velmo::csharp {

/// "int", "long", "double" or "string" followed by one "[]" per dimension;
/// "ERROR: Unknown type" for a negative dimension.
std::string csharpTypeName(types::TopcoderType type, std::int64_t dimension);

/// "new Velmo.IntSerializer()" and its siblings, wrapped in one "Velmo.S.v(...)"
/// per dimension; "ERROR: Unknown type" for a negative dimension.
std::string csharpSerializer(types::TopcoderType type, std::int64_t dimension);

/// The type, one blank and the name: "int[] a".
std::string csharpDeclaration(const types::TopcoderValue& value);

/// The text followed by one line feed.
inline std::string withLineFeed(std::string_view text) { return util::terminatedLine(text); }

/// Eight blanks, the text and one line feed.
std::string statementLine(std::string_view text);

/// The method's return value: named "result", with the method's type and dimension.
types::TopcoderValue resultValue(const types::TopcoderValue& method);

/// "    static <type> <name>;" and a line feed.
std::string fieldLine(const types::TopcoderValue& value);

/// The two lines that skip the separator before a parameter, then the line
/// that reads it into its field.
std::string readInputLines(const types::TopcoderValue& parameter);

/// "        result = <serializer>.Deserialize(reader);" and a line feed,
/// whatever the value's name.
std::string readResultLine(const types::TopcoderValue& result);

/// "        <serializer>.Serialize(writer, <name>);" and a line feed.
std::string writeValueLine(const types::TopcoderValue& value);

}  // namespace velmo::csharp
