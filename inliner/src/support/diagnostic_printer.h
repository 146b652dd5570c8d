// Prints the builder's diagnostics the way clang's own text printer does,
// caret lines included, but without the "In file included from" lines of the
// builder's work file: the user never wrote that file, so every diagnostic
// names only the user's own files and the system headers.
#pragma once

#include <memory>
#include <string>

#include "clang/Basic/Diagnostic.h"
#include "clang/Basic/DiagnosticOptions.h"

namespace llvm {
class raw_ostream;
} // namespace llvm

namespace clang {
class TextDiagnostic;
} // namespace clang

namespace velmo::internal {

class DiagnosticPrinter : public clang::DiagnosticConsumer {
public:
  /// hiddenIncluder: the file whose include lines are left out, or empty.
  /// With countsKept, the printer keeps its counts to itself, so that clang
  /// prints no "N errors generated." line of its own at the end of the run;
  /// statistics() gives that line instead.
  DiagnosticPrinter(llvm::raw_ostream &out, std::string hiddenIncluder,
                    bool countsKept = false);
  ~DiagnosticPrinter() override;

  void BeginSourceFile(const clang::LangOptions &langOptions,
                       const clang::Preprocessor *preprocessor) override;
  void EndSourceFile() override;
  void HandleDiagnostic(clang::DiagnosticsEngine::Level level,
                        const clang::Diagnostic &info) override;

  /// Prints nothing but the first error and the notes that go with it.
  void printFirstErrorOnly() { firstErrorOnly = true; }

  /// The errors so far, counted also when the counts are kept.
  unsigned errors() const { return errorCount; }
  /// The line clang ends a run with when it printed anything ("1 warning
  /// and 2 errors generated."), or empty.
  std::string statistics() const;

private:
  bool countsKept;
  bool firstErrorOnly = false;
  /// Whether the last diagnostic other than a note was printed.
  bool showing = true;
  unsigned errorCount = 0;
  unsigned warningCount = 0;
  llvm::raw_ostream &out;
  std::string hiddenIncluder;
  /// The options of the compile command once a file is begun (colours, the
  /// message format, option names); clang's defaults before.
  llvm::IntrusiveRefCntPtr<clang::DiagnosticOptions> options;
  std::unique_ptr<clang::TextDiagnostic> text;
};

} // namespace velmo::internal
