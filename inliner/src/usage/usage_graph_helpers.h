// Small helpers shared by the sources of the usage graph builder.
#pragma once

#include "clang/AST/Decl.h"

namespace velmo::internal {

inline bool isFunction(const clang::Decl *decl) {
  return decl != nullptr && llvm::isa<clang::FunctionDecl>(decl);
}

/// The declaration that a declaration context is.
inline clang::Decl *asDecl(clang::DeclContext *context) {
  return context == nullptr ? nullptr
                            : clang::Decl::castFromDeclContext(context);
}

} // namespace velmo::internal
