// Access to the C++ submission builder, which lives in a module of its own
// that is loaded the first time a submission is built.
#pragma once

#include "velmo/cpp/inliner_binding.h"

namespace velmo::cpp {

/// The builder's entry, loading the module on first use: first from the
/// directory of the running executable, then from where the build put it.
/// A module that cannot be loaded stops the command with a message naming it.
InlinerEntry loadRunCppInliner();

}  // namespace velmo::cpp
