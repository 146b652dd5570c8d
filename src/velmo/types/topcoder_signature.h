// The rules a Topcoder signature must follow before its names are written into
// generated code. The C++ and C# scaffolds write the class, method and
// parameter names as they are, so a name must be a plain identifier that
// neither language reads as anything else, and no parameter may take a name
// that the generated solution or test program declares where the parameters
// are in scope. A signature is language-neutral: `lang` may switch a problem
// from one language to the other, so both languages' rules apply to every
// problem.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "velmo/types/problem.h"

namespace velmo::types {

/// Why the name cannot be a class, method or parameter name of its own:
/// "is not an identifier" (ASCII letters, digits and "_", not starting with a
/// digit), "is a keyword" (of C++ or C#), "is reserved for the compiler" (a
/// "__" anywhere, or "_" and a capital letter first), "is a standard library
/// macro" or "is reserved for velmo" (starting with "velmo_" in any case).
/// Nothing when it can.
std::optional<std::string> topcoderNameError(std::string_view name);

/// The first reason the signature cannot be scaffolded, naming the name at
/// fault: "parameter name \"in\" is used by the generated test program". The
/// class comes first, then the method, then the parameters in order. Beyond
/// topcoderNameError of each name: a parameter named twice, a method or a
/// parameter named like the class, and names the generated code declares
/// next to the parameters are refused.
std::optional<std::string> topcoderSignatureError(const TopcoderProblemDescriptor& descriptor);

}  // namespace velmo::types
