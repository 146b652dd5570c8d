// The C# language of the registry.
#pragma once

#include "velmo/types/operations.h"

namespace velmo::csharp {

/// The C# scaffold and the C# submission.
const types::ProgrammingLanguage& csharpLanguage();

}  // namespace velmo::csharp
