#include "velmo/csharp/csharp_language.h"

#include "velmo/csharp/csharp_scaffold.h"
#include "velmo/csharp/csharp_submission.h"

namespace velmo::csharp {

// A function-local static: the registry may read it while other statics are
// still being built.
const types::ProgrammingLanguage& csharpLanguage() {
  static const types::ProgrammingLanguage language{&generateCSharpScaffold, &inlineCSharp};
  return language;
}

}  // namespace velmo::csharp
