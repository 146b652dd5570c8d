// What another judge may pick where this parse picked one declaration. The
// parse resolves overloads and specializations with one target's integer
// widths (size_t, int64_t and long differ between 32-bit MinGW and 64-bit
// Linux) and one standard; the judge may resolve the same call to a sibling.
// So the declarations of one name in one scope stay together, as do the
// same-named members of a class template's pattern and written
// specializations, and a used template keeps its written specializations.
// A used class also keeps its constructors and the special members it
// declares: they decide which of the others the compiler declares implicitly.
#include "usage/usage_graph_builder.h"

#include <algorithm>
#include <limits>

#include "clang/AST/DeclCXX.h"
#include "clang/AST/DeclFriend.h"
#include "clang/AST/DeclTemplate.h"

#include "usage/usage_graph_helpers.h"

namespace velmo::internal {
namespace {

/// The class template whose pattern, partial specialization or explicit
/// specialization the class is, or null.
clang::ClassTemplateDecl *familyOf(const clang::CXXRecordDecl *record) {
  if (record == nullptr)
    return nullptr;
  if (clang::ClassTemplateDecl *described = record->getDescribedClassTemplate())
    return described->getCanonicalDecl();
  const auto *spec =
      llvm::dyn_cast<clang::ClassTemplateSpecializationDecl>(record);
  if (spec != nullptr &&
      (llvm::isa<clang::ClassTemplatePartialSpecializationDecl>(spec) ||
       spec->getSpecializationKind() == clang::TSK_ExplicitSpecialization))
    return spec->getSpecializedTemplate()->getCanonicalDecl();
  return nullptr;
}

/// The classes of a class template's text: its pattern and the
/// specializations written for it.
llvm::SmallVector<clang::CXXRecordDecl *, 4>
familyMembers(clang::ClassTemplateDecl *family) {
  llvm::SmallVector<clang::CXXRecordDecl *, 4> records{
      family->getTemplatedDecl()};
  for (clang::ClassTemplateSpecializationDecl *spec :
       family->specializations()) {
    if (spec->getSpecializationKind() == clang::TSK_ExplicitSpecialization)
      records.push_back(spec);
  }
  llvm::SmallVector<clang::ClassTemplatePartialSpecializationDecl *, 4>
      partials;
  family->getPartialSpecializations(partials);
  records.append(partials.begin(), partials.end());
  return records;
}

/// What stands for a found declaration in the graph: a function template
/// is used through its pattern.
clang::Decl *candidateOf(clang::NamedDecl *found) {
  if (auto *functionTemplate =
          llvm::dyn_cast<clang::FunctionTemplateDecl>(found))
    return functionTemplate->getTemplatedDecl();
  return found;
}

/// The members of a class with the name. Each specialization's
/// constructors have a name of their own, the class's type.
void addMembersNamed(clang::CXXRecordDecl *record, clang::DeclarationName name,
                     llvm::SmallVectorImpl<clang::NamedDecl *> &found) {
  clang::CXXRecordDecl *definition = record->getDefinition();
  if (definition == nullptr)
    return;
  if (name.getNameKind() != clang::DeclarationName::CXXConstructorName) {
    for (clang::NamedDecl *member : definition->lookup(name))
      found.push_back(member);
    return;
  }
  for (clang::Decl *member : definition->decls()) {
    if (auto *functionTemplate =
            llvm::dyn_cast<clang::FunctionTemplateDecl>(member))
      member = functionTemplate->getTemplatedDecl();
    if (auto *constructor = llvm::dyn_cast<clang::CXXConstructorDecl>(member))
      found.push_back(constructor);
  }
}

bool isOverloadable(const clang::NamedDecl *decl) {
  const clang::NamedDecl *target = decl->getUnderlyingDecl();
  return llvm::isa<clang::FunctionDecl, clang::FunctionTemplateDecl>(target) &&
         !llvm::isa<clang::CXXDeductionGuideDecl>(target->getAsFunction());
}

/// How many arguments a call may pass to a candidate.
struct Arity {
  unsigned least = 0;
  unsigned most = std::numeric_limits<unsigned>::max();
};

struct Candidate {
  clang::Decl *decl;
  Arity arity;
};

Arity arityOf(const clang::NamedDecl *member) {
  const clang::FunctionDecl *function =
      member->getUnderlyingDecl()->getAsFunction();
  if (function == nullptr)
    return {};
  Arity arity{function->getMinRequiredArguments(), function->getNumParams()};
  if (function->isVariadic() ||
      llvm::any_of(function->parameters(), [](const clang::ParmVarDecl *param) {
        return param->isParameterPack();
      }))
    arity.most = std::numeric_limits<unsigned>::max();
  return arity;
}

bool isTemplateParameterOrParameter(const clang::Decl *decl) {
  return decl->isTemplateParameter() || llvm::isa<clang::ParmVarDecl>(decl);
}

/// A constructor, or a special member that decides which others the
/// compiler declares.
bool staysWithClass(const clang::Decl *member) {
  if (const auto *functionTemplate =
          llvm::dyn_cast<clang::FunctionTemplateDecl>(member))
    member = functionTemplate->getTemplatedDecl();
  if (llvm::isa<clang::CXXConstructorDecl, clang::CXXDestructorDecl>(member))
    return true;
  const auto *method = llvm::dyn_cast<clang::CXXMethodDecl>(member);
  return method != nullptr && (method->isCopyAssignmentOperator() ||
                               method->isMoveAssignmentOperator());
}

} // namespace

void UsageGraphBuilder::linkCandidates(clang::NamedDecl *decl,
                                       clang::Decl *parent) {
  const clang::DeclarationName name = decl->getDeclName();
  if (name.isEmpty() || isFunction(parent) ||
      isTemplateParameterOrParameter(decl))
    return;
  llvm::SmallVector<clang::NamedDecl *, 8> found;
  if (clang::ClassTemplateDecl *family =
          familyOf(llvm::dyn_cast_or_null<clang::CXXRecordDecl>(parent));
      family != nullptr &&
      decl->getFriendObjectKind() == clang::Decl::FOK_None) {
    // A member of one specialization is the member of another on a judge
    // whose type picks that one, whatever its kind.
    const bool constructor =
        name.getNameKind() == clang::DeclarationName::CXXConstructorName;
    if (!linkedCandidateSets
             .insert({family, constructor ? nullptr : name.getAsOpaquePtr()})
             .second)
      return;
    for (clang::CXXRecordDecl *record : familyMembers(family))
      addMembersNamed(record, name, found);
  } else if (!isOverloadable(decl)) {
    return;
  } else if (decl->getFriendObjectKind() != clang::Decl::FOK_None) {
    // Hidden friends are found through their class, one set per class.
    auto *record = llvm::dyn_cast_or_null<clang::CXXRecordDecl>(
        asDecl(decl->getLexicalDeclContext()));
    if (record == nullptr ||
        !linkedCandidateSets.insert({record, name.getAsOpaquePtr()}).second)
      return;
    for (clang::FriendDecl *friendDecl : record->friends()) {
      clang::NamedDecl *befriended = friendDecl->getFriendDecl();
      if (befriended != nullptr && befriended->getDeclName() == name)
        found.push_back(befriended);
    }
  } else {
    clang::DeclContext *scope = decl->getDeclContext()->getRedeclContext();
    if (!linkedCandidateSets
             .insert({scope->getPrimaryContext(), name.getAsOpaquePtr()})
             .second)
      return;
    for (clang::NamedDecl *member : scope->lookup(name)) {
      if (isOverloadable(member) &&
          member->getFriendObjectKind() == clang::Decl::FOK_None)
        found.push_back(member);
    }
  }
  llvm::SmallVector<Candidate, 8> candidates;
  for (clang::NamedDecl *member : found) {
    clang::Decl *candidate = candidateOf(member)->getCanonicalDecl();
    if (!isInMainFile(candidate->getLocation()) ||
        llvm::any_of(candidates, [candidate](const Candidate &other) {
          return other.decl == candidate;
        }))
      continue;
    candidates.push_back({candidate, arityOf(member)});
  }
  // A call picks among the candidates that take as many arguments as it
  // passes: the set falls into runs of overlapping arities, each a cycle of
  // uses, so that any member that stays keeps the others of its run.
  llvm::sort(candidates, [](const Candidate &a, const Candidate &b) {
    return a.arity.least < b.arity.least;
  });
  auto linkRun = [this, &candidates](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; end - begin > 1 && i < end; ++i)
      addUse(candidates[i].decl, candidates[i + 1 < end ? i + 1 : begin].decl);
  };
  std::size_t runStart = 0;
  unsigned reach = 0;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    if (i > runStart && candidates[i].arity.least > reach) {
      linkRun(runStart, i);
      runStart = i;
    }
    reach = i == runStart ? candidates[i].arity.most
                          : std::max(reach, candidates[i].arity.most);
  }
  linkRun(runStart, candidates.size());
}

void UsageGraphBuilder::linkWrittenSpecializations(clang::Decl *decl) {
  // Which specialization a type picks depends on the judge's types too.
  if (auto *spec =
          llvm::dyn_cast<clang::ClassTemplateSpecializationDecl>(decl)) {
    if (llvm::isa<clang::ClassTemplatePartialSpecializationDecl>(spec) ||
        spec->getSpecializationKind() == clang::TSK_ExplicitSpecialization)
      addUse(spec->getSpecializedTemplate(), spec);
    return;
  }
  if (auto *function = llvm::dyn_cast<clang::FunctionDecl>(decl)) {
    clang::FunctionTemplateDecl *primary = function->getPrimaryTemplate();
    if (primary != nullptr && function->getTemplateSpecializationKind() ==
                                  clang::TSK_ExplicitSpecialization)
      addUse(primary->getTemplatedDecl(), function);
  }
}

void UsageGraphBuilder::keepConstructorsAndSpecialMembers(
    clang::CXXRecordDecl *record) {
  // Removing an unused copy assignment would give the class back its
  // implicit move constructor, and `std::move(a)` would then empty `a`.
  // Every constructor stays: a trait (`std::is_constructible<T, int>`)
  // tests one without calling it, and no reference is left.
  if (!record->isThisDeclarationADefinition())
    return;
  for (clang::Decl *member : record->decls()) {
    if (!member->isImplicit() && staysWithClass(member))
      addUse(record, candidateOf(llvm::cast<clang::NamedDecl>(member)));
  }
}

} // namespace velmo::internal
