#include "preamble/precompiled_headers.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <utility>

#include "clang/Basic/Version.h"
#include "clang/Frontend/CompilerInstance.h"
#include "clang/Frontend/FrontendAction.h"
#include "clang/Lex/MacroInfo.h"
#include "clang/Lex/PPCallbacks.h"
#include "clang/Lex/Preprocessor.h"
#include "clang/Serialization/ASTWriter.h"
#include "clang/Serialization/PCHContainerOperations.h"
#include "llvm/Support/raw_ostream.h"

#include "preamble/file_probes.h"
#include "preamble/preamble_cache.h"
#include "support/clang_run.h"

namespace velmo::internal {
namespace {

/// Writes what the headers declared. The bodies of their plain functions are
/// not parsed: the program's parse never looks into them (its uses of the
/// headers are declarations, templates and constant evaluation, and clang
/// keeps constexpr bodies and those of templates), and they cannot name the
/// program's code.
class PreambleWriter : public clang::PCHGenerator {
public:
  using PCHGenerator::PCHGenerator;

  bool shouldSkipFunctionBody(clang::Decl *decl) override {
    const clang::FunctionDecl *function = decl->getAsFunction();
    return function != nullptr && !function->isTemplated();
  }
};

/// Parses the plan's include lines as a prefix of a translation unit and
/// writes what it declared into a buffer, as clang's own precompiled headers
/// are written.
class PreambleBuildAction : public clang::ASTFrontendAction {
public:
  PreambleBuildAction(PreambleFacts &facts,
                      std::shared_ptr<clang::PCHBuffer> buffer)
      : facts(facts), buffer(std::move(buffer)) {}

  clang::TranslationUnitKind getTranslationUnitKind() override {
    return clang::TU_Prefix;
  }

protected:
  std::unique_ptr<clang::ASTConsumer>
  CreateASTConsumer(clang::CompilerInstance &compiler,
                    llvm::StringRef) override {
    compiler.getLangOpts().CompilingPCH = true;
    // The instantiations that the headers' own code asks for are made here
    // once instead of at the end of every parse. They name only the headers'
    // types, so the program's code, parsed later, could never take part in
    // them (a program may add nothing to namespace std but specializations
    // for its own types, and those are instantiated with its types).
    compiler.getLangOpts().PCHInstantiateTemplates = true;
    compiler.getFrontendOpts().SkipFunctionBodies = true;
    return std::make_unique<PreambleWriter>(
        compiler.getPreprocessor(), compiler.getModuleCache(), "", "", buffer,
        compiler.getFrontendOpts().ModuleFileExtensions,
        /*AllowASTWithErrors=*/false, /*IncludeTimestamps=*/false);
  }

  void EndSourceFileAction() override {
    clang::Preprocessor &preprocessor = getCompilerInstance().getPreprocessor();
    for (const auto &entry : preprocessor.getIdentifierTable())
      facts.spelledNames.push_back(entry.getKey().str());
    // The macros a header leaves defined; the predefined ones and those of
    // the command line are the same in every parse.
    const clang::SourceManager &sources = preprocessor.getSourceManager();
    for (const auto &macro : preprocessor.macros()) {
      const clang::MacroInfo *info = preprocessor.getMacroInfo(macro.first);
      if (info == nullptr)
        continue;
      const clang::SourceLocation defined =
          sources.getExpansionLoc(info->getDefinitionLoc());
      if (defined.isValid() &&
          sources.getFileEntryRefForID(sources.getFileID(defined)))
        facts.headerMacros.push_back(macro.first->getName().str());
    }
  }

private:
  PreambleFacts &facts;
  std::shared_ptr<clang::PCHBuffer> buffer;
};

/// The builder's own build: the module's file, its size and its time.
std::string builderIdentity() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void *>(&builderIdentity), &info) == 0 ||
      info.dli_fname == nullptr)
    return "unknown";
  struct stat status {};
  if (::stat(info.dli_fname, &status) != 0)
    return info.dli_fname;
  return std::string(info.dli_fname) + " " + std::to_string(status.st_size) +
         " " + std::to_string(status.st_mtim.tv_sec) + "." +
         std::to_string(status.st_mtim.tv_nsec);
}

std::string cacheKey(const std::vector<std::string> &clangOptions,
                     const PreamblePlan &plan) {
  std::error_code error;
  std::string key = "velmo precompiled headers 1\n";
  key += clang::getClangFullVersion() + "\n";
  key += builderIdentity() + "\n";
  // Relative paths in the options depend on where the run starts.
  key += std::filesystem::current_path(error).string() + "\n";
  for (const std::string &option : clangOptions) {
    key += option;
    key.push_back('\0');
  }
  key.push_back('\n');
  key += plan.text();
  return key;
}

/// Where a parse finds the plan's precompiled headers and the file they were
/// built from; both exist for the parse only.
ReadyPreamble readyPreamble(const PreambleCacheLocation &location,
                            const PreamblePlan &plan) {
  ReadyPreamble ready;
  ready.path = location.folder + "/precompiled-headers.pch";
  ready.sourcePath = location.folder + "/precompiled-headers.cpp";
  ready.sourceText = plan.text();
  ready.lateHeaders = plan.lateHeaders;
  return ready;
}

bool hasOption(const std::vector<std::string> &clangOptions,
               llvm::StringRef prefix) {
  for (const std::string &option : clangOptions) {
    if (llvm::StringRef(option).startswith(prefix))
      return true;
  }
  return false;
}

} // namespace

bool isPlanSound(const PreamblePlan &plan,
                 const std::unordered_set<std::string_view> &spelledNames,
                 const std::unordered_set<std::string_view> &headerMacros) {
  if (plan.headers.empty() || plan.testedNames.count("__COUNTER__") != 0)
    return false;
  for (const std::string &name : plan.definedNames) {
    if (spelledNames.count(name) != 0)
      return false;
  }
  for (const std::string &name : plan.testedNames) {
    if (headerMacros.count(name) != 0)
      return false;
  }
  return true;
}

bool ReadyPreamble::appliesTo(const PreamblePlan &plan) const {
  return plan.text() == sourceText &&
         isPlanSound(plan, spelledNames, headerMacros);
}

bool canPrecompile(const PreambleCacheLocation &location,
                   const std::vector<std::string> &clangOptions,
                   const PreamblePlan &plan) {
  return !location.folder.empty() && !plan.headers.empty() &&
         !hasOption(clangOptions, "-include") &&
         !hasOption(clangOptions, "-imacros");
}

CachedPreamble findPreamble(const PreambleCacheLocation &location,
                            const std::vector<std::string> &clangOptions,
                            const PreamblePlan &plan) {
  CachedPreamble cached;
  if (!canPrecompile(location, clangOptions, plan))
    return cached;
  std::optional<LoadedPreamble> loaded =
      PreambleCache(location.folder, location.lockFile)
          .find(cacheKey(clangOptions, plan));
  if (!loaded)
    return cached;
  cached.found = true;
  if (!isPlanSound(plan, loaded->spelledNames, loaded->headerMacros))
    return cached;
  ReadyPreamble ready = readyPreamble(location, plan);
  ready.pch = loaded->pch;
  ready.spelledNames = std::move(loaded->spelledNames);
  ready.headerMacros = std::move(loaded->headerMacros);
  ready.storage = std::move(loaded->file);
  cached.ready = std::move(ready);
  return cached;
}

std::optional<ReadyPreamble>
buildPreamble(const PreambleCacheLocation &location,
              const std::vector<std::string> &clangOptions,
              const PreamblePlan &plan) {
  if (!canPrecompile(location, clangOptions, plan))
    return std::nullopt;
  ReadyPreamble ready = readyPreamble(location, plan);
  PreambleFacts facts;
  auto buffer = std::make_shared<clang::PCHBuffer>();
  buffer->IsComplete = false;
  llvm::IntrusiveRefCntPtr<RecordingFileSystem> disk(
      new RecordingFileSystem(llvm::vfs::getRealFileSystem()));
  ClangRunSetup setup;
  setup.mainFileText = ready.sourceText;
  setup.disk = disk;
  setup.diagnostics = &llvm::nulls();
  setup.countInStream = true;
  if (!runClang(clangOptions, ready.sourcePath,
                std::make_unique<PreambleBuildAction>(facts, buffer), setup) ||
      !buffer->IsComplete || buffer->Data.empty())
    return std::nullopt;
  facts.probes = disk->probes();
  const llvm::StringRef bytes(buffer->Data.data(), buffer->Data.size());
  PreambleCache(location.folder, location.lockFile)
      .store(cacheKey(clangOptions, plan), facts, bytes);
  ready.names = std::move(facts.spelledNames);
  const std::size_t spelledCount = ready.names.size();
  ready.names.insert(ready.names.end(),
                     std::make_move_iterator(facts.headerMacros.begin()),
                     std::make_move_iterator(facts.headerMacros.end()));
  ready.spelledNames = {ready.names.begin(),
                        ready.names.begin() +
                            static_cast<std::ptrdiff_t>(spelledCount)};
  ready.headerMacros = {ready.names.begin() +
                            static_cast<std::ptrdiff_t>(spelledCount),
                        ready.names.end()};
  if (!isPlanSound(plan, ready.spelledNames, ready.headerMacros))
    return std::nullopt;
  // The bytes move into a buffer of their own, as an entry read back holds.
  ready.storage = llvm::MemoryBuffer::getMemBufferCopy(bytes, ready.path);
  ready.pch = ready.storage->getBuffer();
  return ready;
}

} // namespace velmo::internal
