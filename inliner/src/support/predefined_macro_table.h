// The macros that a judge's compiler defines before the program's first
// line, for every compiler and target a submission may meet.
#pragma once

#include "llvm/ADT/StringRef.h"

namespace velmo::internal {

/// Whether g++ (x86_64 Linux or 32-bit MinGW) or clang, at some standard a
/// judge may use, predefines a macro of that name.
bool isPredefinedMacroName(llvm::StringRef name);

} // namespace velmo::internal
