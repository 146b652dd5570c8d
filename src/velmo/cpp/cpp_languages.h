// The two C++ languages of the registry: they share the scaffold and differ in
// how the submission is made.
#pragma once

#include "velmo/types/operations.h"

namespace velmo::cpp {

/// The simple C++ language: the submission is the solution followed by main.cpp.
const types::ProgrammingLanguage& cppSimpleLanguage();

/// The C++ language whose submission inlines the user's library headers.
const types::ProgrammingLanguage& cppLanguage();

}  // namespace velmo::cpp
