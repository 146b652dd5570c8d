// Where one declarator of a multi-declarator statement begins, and which
// class the statement defines, read from the written types.
#pragma once

#include "clang/AST/Decl.h"
#include "clang/Basic/SourceLocation.h"

namespace velmo::internal {

/// The first token of the declarator of a variable, field or typedef: the
/// first `*`, `&`, `(` or member-pointer qualifier before its name, else the
/// name. Invalid when a part of the declarator comes from a macro.
clang::SourceLocation findDeclaratorStart(const clang::Decl *decl);

/// The class or enumeration that the declaration's statement defines in its
/// specifiers (`struct P { ... } p;`), or null.
const clang::TagDecl *findEmbeddedTag(const clang::Decl *decl);

} // namespace velmo::internal
