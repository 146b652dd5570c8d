/*
 * Finds the main-file declarations that preprocessor branches kept in the text may refer to, and
 * hands them to the usage graph. The location index must be filled first: it is turned once into
 * tables by name, literal operator and free operator. Each branch is then matched against those
 * tables by the names, literal suffixes and token pastes it holds, filtered by where it stands.
 * What matches is recorded as a root, or as something used by the declarations around the branch.
 * Finally the types of those matches lead to operators and conversions that the branch could call
 * without naming them.
 */
#include "usage/kept_branch_reach.h"

#include <map>
#include <string>
#include <unordered_set>

#include "clang/AST/DeclCXX.h"
#include "clang/AST/DeclFriend.h"
#include "clang/AST/DeclTemplate.h"

#include "usage/kept_branch_scope.h"
#include "usage/type_use_walker.h"
#include "usage/types_named_in_kept_branches.h"
#include "usage/usage_graph_helpers.h"

namespace velmo::internal {
namespace {

/// A context that lookup sees through: its names are those of the context
/// around it.
bool isTransparent(const clang::DeclContext *context) {
  if (const auto *ns = llvm::dyn_cast<clang::NamespaceDecl>(context))
    return ns->isInline() || ns->isAnonymousNamespace();
  return llvm::isa<clang::LinkageSpecDecl, clang::ExternCContextDecl>(context);
}

// The nearest context that lookup does not see through, or null for null. For `namespace a {
// inline namespace v1 { int x; } }` the context of x gives a; a declaration in an `extern "C"`
// block at file level gives the translation unit.
const clang::DeclContext *visibleFrom(const clang::DeclContext *context) {
  while (context != nullptr && isTransparent(context))
    context = context->getParent();
  return context;
}

/// Every class of the program that a type names.
template <class Add> void forClassesIn(clang::QualType type, Add add) {
  auto use = [&add](clang::Decl *named) {
    if (const clang::CXXRecordDecl *record = writtenClassOf(named))
      add(record);
  };
  TypeUseWalker(use).walk(type);
}

/// The main file's written declarations that code elsewhere can name.
struct ProgramNames {
  // One name can stand for several declarations, such as overloads or members of different
  // classes, so lookups go through the whole vector.
  std::map<std::string, std::vector<clang::NamedDecl *>, std::less<>> byName;
  // Literal operators have no plain identifier, so byName never holds them and they are matched by
  // suffix instead.
  std::vector<clang::NamedDecl *> literalOperators;
  /// The operator functions outside classes (friends included), with the
  /// classes that their parameters take.
  struct FreeOperator {
    clang::NamedDecl *decl;
    std::unordered_set<const clang::Decl *> classes;
  };
  std::vector<FreeOperator> freeOperators;
  /// The namespaces (original declarations) that a using-directive of the
  /// program opens somewhere.
  std::unordered_set<const clang::Decl *> opened;
};

ProgramNames indexProgram(const clang::SourceManager &sourceManager,
                          const OptimizerState &state) {
  ProgramNames program;
  for (const auto &[key, decl] : state.locationIndex) {
    const clang::SourceLocation begin = decl->getSourceRange().getBegin();
    if (begin.isInvalid() || !sourceManager.isInMainFile(begin))
      continue;
    if (const auto *directive =
            llvm::dyn_cast<clang::UsingDirectiveDecl>(decl)) {
      // The directive counts wherever it stands: canFind then accepts the names directly in that
      // namespace for all branches, not just those that the directive covers.
      if (const clang::NamespaceDecl *ns = directive->getNominatedNamespace())
        program.opened.insert(ns->getOriginalNamespace());
      continue;
    }
    auto *named = llvm::dyn_cast<clang::NamedDecl>(decl);
    // Locals, parameters and template parameters are the branch's own.
    if (named == nullptr || isFunction(asDecl(decl->getDeclContext())) ||
        decl->isTemplateParameter() || llvm::isa<clang::ParmVarDecl>(decl))
      continue;
    // getAsFunction also looks through a function template, so templates are sorted in here too,
    // while the lists store the template declaration itself.
    if (const clang::FunctionDecl *function = named->getAsFunction()) {
      if (function->getDeclName().getNameKind() ==
          clang::DeclarationName::CXXLiteralOperatorName)
        program.literalOperators.push_back(named);
      if (function->isOverloadedOperator() &&
          !llvm::isa<clang::CXXMethodDecl>(function)) {
        ProgramNames::FreeOperator free{named, {}};
        // For `operator==(const Money &, const Rate &)` both classes are noted, by canonical
        // declaration, so that keepOperatorsOf can find the operator from either one.
        for (const clang::ParmVarDecl *param : function->parameters())
          forClassesIn(param->getType(), [&](const clang::CXXRecordDecl *c) {
            free.classes.insert(c->getCanonicalDecl());
          });
        program.freeOperators.push_back(std::move(free));
      }
    }
    // Constructors, conversion functions and operators have no identifier and are left out here;
    // they are reached through their class or the two lists above.
    if (const clang::IdentifierInfo *name = named->getIdentifier())
      program.byName[name->getName().str()].push_back(named);
  }
  return program;
}

/// What one branch reaches, handed to the usage graph.
class BranchReach {
public:
  // The callback given to `whole` holds `this`, so the object must not be copied or moved once
  // built. `whole` is initialized before the sourceManager member, which works because the name
  // here means the parameter.
  BranchReach(const clang::SourceManager &sourceManager,
              const ProgramNames &program, const KeptBranch &branch,
              KeptBranchScope scope, OptimizerState &state)
      : program(program), branch(branch), scope(std::move(scope)), state(state),
        whole(sourceManager, [this](clang::Decl *decl) { keep(decl); }),
        sourceManager(sourceManager) {}

  void run() {
    // When the branch is unbalanced, its located scope is not relied on: canFind then accepts a
    // declaration by name alone.
    scope.known = scope.known && !branch.unbalanced;
    // Must come before the name loop, since canFind and keepNamespaceMembers both read `opened`.
    findOpenedNamespaces();
    for (const auto &[name, places] : branch.uses) {
      auto found = program.byName.find(name);
      if (found == program.byName.end())
        continue;
      for (clang::NamedDecl *decl : found->second) {
        if (canFind(decl, places))
          keepNamed(decl);
      }
    }
    keepNamespaceMembers();
    // For `operator""_km` the literal identifier is `_km`, so the operator stays when the branch's
    // suffixes include `_km`. The scope is not asked.
    for (clang::NamedDecl *literal : program.literalOperators) {
      if (branch.literalSuffixes.count(literal->getAsFunction()
                                           ->getLiteralIdentifier()
                                           ->getName()
                                           .str()) != 0)
        keepNamed(literal);
    }
    // A pasted name is not spelled out in the branch, so any indexed name that the pattern can
    // form is kept, without asking canFind.
    for (const PastePattern &pattern : branch.pastes) {
      for (const auto &[name, decls] : program.byName) {
        if (!pasteCanForm(pattern, name))
          continue;
        for (clang::NamedDecl *decl : decls)
          keepNamed(decl);
      }
    }
    // Comes last because it drains the list of types that the keep calls above have filled; a
    // declaration kept by name after this would not have its types read.
    keepOperatorsOfReachedClasses();
  }

private:
  /// Whether ordinary lookup from the branch may find the declaration, as
  /// the branch writes its name.
  bool canFind(const clang::NamedDecl *decl, unsigned places) const {
    // `places` is a set of bits. A name written at least once as a member or qualified may belong
    // to a scope the branch is not in, so the scope tests below cannot rule it out.
    if ((places & (memberName | qualifiedName)) != 0 || !scope.known)
      return true;
    if (llvm::isa<clang::NamespaceDecl, clang::NamespaceAliasDecl>(decl))
      return true;
    // Argument-dependent lookup finds a function in any namespace.
    if (const clang::FunctionDecl *function = decl->getAsFunction();
        function != nullptr && !llvm::isa<clang::CXXMethodDecl>(function))
      return true;
    const clang::DeclContext *context = decl->getDeclContext();
    // The enumerators of an unscoped enum are also visible around it: for `namespace a { enum E {
    // Red }; }` the context of Red becomes a. Those of a scoped enum are accepted at once.
    if (const auto *enumDecl = llvm::dyn_cast<clang::EnumDecl>(context)) {
      if (enumDecl->isScoped())
        return true;
      context = enumDecl->getDeclContext();
    }
    // From here a class member needs the branch to stand in that class, unless the class is local;
    // a namespace member needs its namespace to surround the branch or to be opened. Anything
    // else, such as a global, is accepted.
    context = visibleFrom(context);
    if (const auto *record =
            llvm::dyn_cast_or_null<clang::CXXRecordDecl>(context))
      return record->isLocalClass() ||
             scope.classes.count(record->getCanonicalDecl()) != 0;
    if (const auto *ns =
            llvm::dyn_cast_or_null<clang::NamespaceDecl>(context)) {
      const clang::Decl *original = ns->getOriginalNamespace();
      return scope.namespaces.count(original) != 0 ||
             program.opened.count(original) != 0 || opened.count(original) != 0;
    }
    return true;
  }

  void findOpenedNamespaces() {
    // Namespaces are matched by their last name only: `detail` opens both `a::detail` and
    // `b::detail` if the program has both. An alias opens the namespace it stands for.
    for (const std::string &name : branch.namespaces) {
      auto found = program.byName.find(name);
      if (found == program.byName.end())
        continue;
      for (const clang::NamedDecl *decl : found->second) {
        if (const auto *alias = llvm::dyn_cast<clang::NamespaceAliasDecl>(decl))
          decl = alias->getNamespace();
        if (const auto *ns = llvm::dyn_cast_or_null<clang::NamespaceDecl>(decl))
          opened.insert(ns->getOriginalNamespace());
      }
    }
  }

  /// A namespace the branch opens or aliases keeps all it holds: the
  /// branch may reach any of it without a name, through an operator, a
  /// literal or an argument's namespace.
  void keepNamespaceMembers() {
    if (opened.empty())
      return;
    for (const auto &[name, decls] : program.byName) {
      for (clang::NamedDecl *decl : decls) {
        // Climbs through all enclosing contexts, so with `tools` opened, a field of
        // `tools::impl::Table` is kept as well. One opened ancestor is enough, hence the break.
        for (const clang::DeclContext *context = decl->getDeclContext();
             context != nullptr; context = context->getParent()) {
          const auto *ns = llvm::dyn_cast<clang::NamespaceDecl>(context);
          if (ns != nullptr && opened.count(ns->getOriginalNamespace()) != 0) {
            keepNamed(decl);
            break;
          }
        }
      }
    }
    // Operators are missing from byName, so the loop above cannot meet them. An operator in an
    // inline namespace counts as one of the namespace around it.
    for (const ProgramNames::FreeOperator &free : program.freeOperators) {
      if (const auto *ns = llvm::dyn_cast<clang::NamespaceDecl>(
              visibleFrom(free.decl->getDeclContext()));
          ns != nullptr && opened.count(ns->getOriginalNamespace()) != 0)
        keepNamed(free.decl);
    }
  }

  void keepNamed(clang::NamedDecl *decl) {
    keep(decl);
    // `using tools::factor;`: the name the branch writes is the target's.
    if (auto *usingDecl = llvm::dyn_cast<clang::BaseUsingDecl>(decl)) {
      for (clang::UsingShadowDecl *shadow : usingDecl->shadows()) {
        keep(shadow);
        keepNamed(shadow->getTargetDecl());
      }
    }
    // The template and the function it templates are separate declarations, so each is recorded on
    // its own.
    if (const auto *functionTemplate =
            llvm::dyn_cast<clang::FunctionTemplateDecl>(decl))
      keep(functionTemplate->getTemplatedDecl());
    if (isWholeType(decl))
      whole.keepWhole(decl);
  }

  // Records a declaration once per branch and, unless producesItsTypes is false, queues it once
  // for readTypes. The types test comes before the `kept` test, so a declaration first kept
  // without its types can still be queued by a later call.
  void keep(clang::Decl *decl, bool producesItsTypes = true) {
    if (decl == nullptr)
      return;
    if (producesItsTypes && typesRead.insert(decl).second)
      typesToRead.push_back(decl);
    if (!kept.insert(decl).second)
      return;
    // With no holder around the branch, the declaration becomes a root. Otherwise it hangs on each
    // holder: a branch inside function f that names g adds g to uses[f]. The edge goes to the
    // canonical declaration, and a holder gets no edge to itself.
    if (scope.holders.empty()) {
      state.declsToKeep.insert(decl);
      return;
    }
    clang::Decl *to = decl->getCanonicalDecl();
    for (clang::Decl *holder : scope.holders) {
      if (holder != to)
        state.uses[holder].insert(to);
    }
  }

  /// The classes whose values the branch's expressions may hold: those it
  /// keeps and the types of what it keeps.
  void readTypes(const clang::Decl *decl) {
    auto add = [this](const clang::CXXRecordDecl *record) {
      reachClass(record);
    };
    // A function's type covers its result and its parameters, and getAsFunction makes this work
    // for function templates, which are not ValueDecls.
    if (const auto *function = decl->getAsFunction()) {
      forClassesIn(function->getType(), add);
      return;
    }
    if (const auto *value = llvm::dyn_cast<clang::ValueDecl>(decl))
      forClassesIn(value->getType(), add);
    else if (const auto *alias = llvm::dyn_cast<clang::TypedefNameDecl>(decl))
      forClassesIn(alias->getUnderlyingType(), add);
    else
      reachClass(writtenClassOf(decl));
  }

  // Queues a class for keepOperatorsOf. Null, classes outside the main file and classes already
  // seen are dropped, and that last test is what ends the loop when classes refer to each other.
  void reachClass(const clang::CXXRecordDecl *record) {
    if (record == nullptr ||
        !sourceManager.isInMainFile(record->getLocation()) ||
        !classesSeen.insert(record->getCanonicalDecl()).second)
      return;
    classesToRead.push_back(record);
  }

  /// The branch applies an operator, converts or constructs implicitly
  /// without naming the function that does it: a class it reaches keeps its
  /// operators, conversion functions and converting constructors, its
  /// bases' too, and the free operators that take it; what those return
  /// is reached in turn.
  void keepOperatorsOfReachedClasses() {
    // Reading a type or keeping an operator can queue further classes, so this runs until both
    // lists are empty. A kept variable of class Money queues Money; if its `operator+` returns
    // Sum, then Sum is queued and its operators are kept too.
    while (!typesToRead.empty() || !classesToRead.empty()) {
      while (!typesToRead.empty()) {
        const clang::Decl *decl = typesToRead.back();
        typesToRead.pop_back();
        readTypes(decl);
      }
      if (classesToRead.empty())
        break;
      const clang::CXXRecordDecl *record = classesToRead.back();
      classesToRead.pop_back();
      keepOperatorsOf(record);
    }
  }

  void keepOperatorsOf(const clang::CXXRecordDecl *record) {
    const clang::CXXRecordDecl *definition = record->getDefinition();
    if (definition == nullptr)
      return;
    for (clang::Decl *member : definition->decls()) {
      clang::Decl *function = member;
      // A friend operator is wrapped in a FriendDecl. For `friend class X;` there is no friend
      // declaration inside, so the result is null and the member is skipped.
      if (auto *friendDecl = llvm::dyn_cast<clang::FriendDecl>(member))
        function = friendDecl->getFriendDecl();
      if (function == nullptr || function->isImplicit())
        continue;
      const clang::FunctionDecl *called = function->getAsFunction();
      if (called == nullptr || !isCalledUnnamed(called))
        continue;
      keepOperator(function, called);
    }
    auto add = [this](const clang::CXXRecordDecl *base) { reachClass(base); };
    for (const clang::CXXBaseSpecifier &base : definition->bases())
      forClassesIn(base.getType(), add);
    const clang::Decl *canonical = record->getCanonicalDecl();
    for (const ProgramNames::FreeOperator &free : program.freeOperators) {
      if (free.classes.count(canonical) != 0)
        keepOperator(free.decl, free.decl->getAsFunction());
    }
  }

  // Constructors count unless explicit, whatever their number of parameters, since `{1, 2}` can
  // call one with two. Conversion functions count even when explicit, as `if (x)` calls an
  // `explicit operator bool`.
  static bool isCalledUnnamed(const clang::FunctionDecl *function) {
    if (const auto *constructor =
            llvm::dyn_cast<clang::CXXConstructorDecl>(function))
      return !constructor->isExplicit();
    return function->isOverloadedOperator() ||
           llvm::isa<clang::CXXConversionDecl>(function);
  }

  void keepOperator(clang::Decl *decl, const clang::FunctionDecl *function) {
    // Passing false keeps the parameter types from being followed: `bool operator==(const Money &,
    // const Rate &)` kept for Money does not lead on to Rate's operators. Only the result type is
    // followed, below.
    keep(decl, false);
    if (const auto *functionTemplate =
            llvm::dyn_cast<clang::FunctionTemplateDecl>(decl))
      keep(functionTemplate->getTemplatedDecl(), false);
    forClassesIn(
        function->getReturnType(),
        [this](const clang::CXXRecordDecl *record) { reachClass(record); });
  }

  const ProgramNames &program;
  const KeptBranch &branch;
  KeptBranchScope scope;
  OptimizerState &state;
  WholeTypeKeeper whole;
  const clang::SourceManager &sourceManager;
  // Original namespaces that this branch opens or aliases; those opened by using-directives of the
  // program are in program.opened.
  std::unordered_set<const clang::Decl *> opened;
  std::unordered_set<const clang::Decl *> kept;
  // Guards typesToRead as classesSeen guards classesToRead: entries leave the lists when handled
  // but stay in the sets, so nothing is queued twice.
  std::unordered_set<const clang::Decl *> typesRead;
  std::vector<const clang::Decl *> typesToRead;
  std::unordered_set<const clang::Decl *> classesSeen;
  std::vector<const clang::CXXRecordDecl *> classesToRead;
};

} // namespace

void keepWhatKeptBranchesReach(clang::ASTContext &context,
                               const std::vector<KeptBranch> &branches,
                               OptimizerState &state) {
  if (branches.empty())
    return;
  const clang::SourceManager &sourceManager = context.getSourceManager();
  // Built once for all branches, and only when there is at least one.
  const ProgramNames program = indexProgram(sourceManager, state);
  for (const KeptBranch &branch : branches) {
    // A fresh object per branch starts with empty sets, so a declaration that two branches reach
    // is recorded for the holders of both.
    BranchReach(sourceManager, program, branch,
                locateKeptBranch(context, branch.range), state)
        .run();
  }
}

} // namespace velmo::internal
