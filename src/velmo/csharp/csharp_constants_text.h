// The class VelmoConstants at the top of main.cs: the files a stream problem
// reads and writes, null for the console streams.
#pragma once

#include <string>
#include <string_view>

#include "velmo/types/problem.h"

namespace velmo::csharp {

/// "class VelmoConstants {", the InputFile and OutputFile constants (a string
/// literal naming the file, or null), "}", each followed by a line feed.
std::string csharpConstantsClass(const types::InputSource& input,
                                 const types::OutputTarget& output);

/// The UTF-8 text as the content of a C# string literal whose value is exactly
/// the text: "\" and the double quote take a backslash, every character that
/// ends a line in C# (LF, CR, U+0085, U+2028, U+2029) and every other control
/// character is written as an escape, and everything else stands for itself.
std::string csharpStringContent(std::string_view text);

}  // namespace velmo::csharp
