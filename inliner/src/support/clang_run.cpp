/*
 * Runs one frontend action over one source file inside this process. The options become a command
 * line, which is adjusted for a run without compiler output; the file system is layered so that
 * texts in memory can stand in for files; and a printer collects the diagnostics. Success needs
 * both a completed run and a printer that counted no errors.
 */
#include "support/clang_run.h"

#include <utility>

#include "clang/Basic/FileManager.h"
#include "clang/Basic/FileSystemOptions.h"
#include "clang/Frontend/FrontendAction.h"
#include "clang/Tooling/ArgumentsAdjusters.h"
#include "clang/Tooling/CompilationDatabase.h"
#include "clang/Tooling/Tooling.h"
#include "llvm/Support/MemoryBuffer.h"
#include "llvm/Support/VirtualFileSystem.h"
#include "llvm/Support/raw_ostream.h"

#include "support/diagnostic_printer.h"
#include "support/source_location.h"

namespace velmo::internal {

bool runClang(const std::vector<std::string> &clangOptions,
              const std::string &path,
              std::unique_ptr<clang::FrontendAction> action,
              const ClangRunSetup &setup) {
  std::unique_ptr<clang::tooling::FixedCompilationDatabase> database =
      createCompilationDatabase(clangOptions);
  if (database == nullptr)
    return false;
  std::vector<clang::tooling::CompileCommand> commands =
      database->getCompileCommands(path);
  // The code below uses just the front command, so any other number counts as a failure.
  if (commands.size() != 1)
    return false;
  clang::tooling::ArgumentsAdjuster adjust = clang::tooling::combineAdjusters(
      clang::tooling::getClangStripOutputAdjuster(),
      clang::tooling::combineAdjusters(
          clang::tooling::getClangSyntaxOnlyAdjuster(),
          clang::tooling::getClangStripDependencyFileAdjuster()));
  std::vector<std::string> commandLine =
      adjust(commands.front().CommandLine, path);
  // Added after the adjusters have run, so that they cannot strip any of these arguments.
  if (!setup.extraArguments.empty())
    commandLine = clang::tooling::getInsertArgumentAdjuster(
        setup.extraArguments,
        clang::tooling::ArgumentInsertPosition::END)(commandLine, path);

  llvm::IntrusiveRefCntPtr<llvm::vfs::OverlayFileSystem> fileSystem(
      new llvm::vfs::OverlayFileSystem(
          setup.disk ? setup.disk : llvm::vfs::getRealFileSystem()));
  if (setup.mainFileText || !setup.memoryFiles.empty()) {
    llvm::IntrusiveRefCntPtr<llvm::vfs::InMemoryFileSystem> memory(
        new llvm::vfs::InMemoryFileSystem());
    // The text is copied, while the memoryFiles below are only referenced and their bytes must
    // stay alive until the run ends. Those bytes may be binary, such as a precompiled header, so
    // no terminating null is required of them.
    if (setup.mainFileText)
      memory->addFile(
          path, 0,
          llvm::MemoryBuffer::getMemBufferCopy(*setup.mainFileText, path));
    for (const auto &[file, bytes] : setup.memoryFiles)
      memory->addFile(file, 0,
                      llvm::MemoryBuffer::getMemBuffer(
                          bytes, file, /*RequiresNullTerminator=*/false));
    // The layer pushed last is searched first, so a file in memory hides one at the same path on
    // disk.
    fileSystem->pushOverlay(memory);
  }
  llvm::IntrusiveRefCntPtr<clang::FileManager> files(
      new clang::FileManager(clang::FileSystemOptions(), fileSystem));
  llvm::raw_ostream &diagnostics =
      setup.diagnostics != nullptr ? *setup.diagnostics : llvm::errs();
  DiagnosticPrinter printer(diagnostics, setup.hiddenIncluder,
                            setup.countInStream || setup.firstErrorOnly);
  if (setup.firstErrorOnly)
    printer.printFirstErrorOnly();
  // The invocation owns the action and destroys it on return, so results must leave through
  // objects the caller holds, as PreambleBuildAction does with its facts and buffer. The printer
  // is only borrowed and has to outlive the run.
  clang::tooling::ToolInvocation invocation(std::move(commandLine),
                                            std::move(action), files.get());
  invocation.setDiagnosticConsumer(&printer);
  // The driver goes on after an error in the command line (an unknown
  // option); such an error fails the build as any other does.
  const bool ran = invocation.run();
  // Written after the run, when the counts are final; firstErrorOnly suppresses this line even if
  // countInStream is set.
  if (setup.countInStream && !setup.firstErrorOnly)
    diagnostics << printer.statistics();
  return ran && printer.errors() == 0;
}

} // namespace velmo::internal
