// Records what clang makes of the precompiled headers' declarations while it
// parses the program: the specializations it adds to their templates and the
// definitions it instantiates for them. With precompiled headers, the walk of
// the program's own declarations does not reach these, yet their code may
// use the program's (std::set<Point> compares with the program's operator<).
#pragma once

#include <unordered_set>
#include <vector>

#include "clang/AST/ASTMutationListener.h"

namespace velmo::internal {

class InstantiationRecorder : public clang::ASTMutationListener {
public:
  /// What was made, each once, in the order it was made.
  const std::vector<clang::Decl *> &made() const { return decls; }

  void CompletedTagDefinition(const clang::TagDecl *decl) override {
    note(decl);
  }
  void AddedCXXImplicitMember(const clang::CXXRecordDecl *,
                              const clang::Decl *member) override {
    note(member);
  }
  void AddedCXXTemplateSpecialization(
      const clang::ClassTemplateDecl *,
      const clang::ClassTemplateSpecializationDecl *spec) override {
    note(spec);
  }
  void AddedCXXTemplateSpecialization(
      const clang::VarTemplateDecl *,
      const clang::VarTemplateSpecializationDecl *spec) override {
    note(spec);
  }
  void
  AddedCXXTemplateSpecialization(const clang::FunctionTemplateDecl *,
                                 const clang::FunctionDecl *spec) override {
    note(spec);
  }
  void CompletedImplicitDefinition(const clang::FunctionDecl *decl) override {
    note(decl);
  }
  void VariableDefinitionInstantiated(const clang::VarDecl *decl) override {
    note(decl);
  }
  void
  FunctionDefinitionInstantiated(const clang::FunctionDecl *decl) override {
    note(decl);
  }
  void DefaultArgumentInstantiated(const clang::ParmVarDecl *decl) override {
    note(decl);
  }
  void
  DefaultMemberInitializerInstantiated(const clang::FieldDecl *decl) override {
    note(decl);
  }

private:
  void note(const clang::Decl *decl) {
    auto *made = const_cast<clang::Decl *>(decl);
    if (made != nullptr && seen.insert(made).second)
      decls.push_back(made);
  }

  std::vector<clang::Decl *> decls;
  std::unordered_set<clang::Decl *> seen;
};

} // namespace velmo::internal
