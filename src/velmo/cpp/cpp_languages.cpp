#include "velmo/cpp/cpp_languages.h"

#include "velmo/cpp/cpp_scaffold.h"
#include "velmo/cpp/cpp_submission.h"
#include "velmo/cpp/simple_submission.h"

namespace velmo::cpp {

// Function-local statics: the registry may read these while other statics are
// still being built.
const types::ProgrammingLanguage& cppSimpleLanguage() {
  static const types::ProgrammingLanguage language{&generateCppScaffold, &inlineCppSimple,
                                                   types::CodeliteProjects::Standalone};
  return language;
}

const types::ProgrammingLanguage& cppLanguage() {
  static const types::ProgrammingLanguage language{&generateCppScaffold, &inlineCpp,
                                                   types::CodeliteProjects::WithLibrary};
  return language;
}

}  // namespace velmo::cpp
