/*
 * Counts each diagnostic of a clang run, decides whether it is shown, and writes it to a stream in
 * clang's text format. HandleDiagnostic does this work for one diagnostic at a time. One that has
 * a source location goes through the text printer made by BeginSourceFile for the current file,
 * and one without goes straight to the stream. The options of the last file begun stay in use
 * after EndSourceFile, so statistics() follows them too. The counts are raised before any
 * filtering, so they also cover what was not printed.
 */
#include "support/diagnostic_printer.h"

#include <utility>

#include "clang/Basic/DiagnosticIDs.h"
#include "clang/Basic/LangOptions.h"
#include "clang/Basic/SourceManager.h"
#include "clang/Frontend/TextDiagnostic.h"
#include "clang/Lex/Preprocessor.h"
#include "llvm/ADT/SmallString.h"
#include "llvm/Support/raw_ostream.h"

namespace velmo::internal {

namespace {

// Only the include line is overridden, so messages, carets, ranges and fix-it hints remain clang's
// own output.
class WorkFileHidingDiagnostic : public clang::TextDiagnostic {
public:
  WorkFileHidingDiagnostic(llvm::raw_ostream &out,
                           const clang::LangOptions &langOptions,
                           clang::DiagnosticOptions *options,
                           const std::string &hiddenIncluder)
      : clang::TextDiagnostic(out, langOptions, options),
        hiddenIncluder(hiddenIncluder) {}

  void emitIncludeLocation(clang::FullSourceLoc loc,
                           clang::PresumedLoc presumed) override {
    // Clang calls this with the place of the #include, so the presumed name is that of the
    // including file. Names are compared as text: another spelling of the same path is not hidden.
    // Only this one line of an include stack is dropped.
    if (!hiddenIncluder.empty() && presumed.isValid() &&
        presumed.getFilename() == hiddenIncluder)
      return;
    clang::TextDiagnostic::emitIncludeLocation(loc, presumed);
  }

private:
  // A reference to the string in DiagnosticPrinter. There the string is declared before the text
  // printer, so it is destroyed after it.
  const std::string &hiddenIncluder;
};

// The " [-Wname]" that clang's printer adds to a warning, so the user knows
// which option silences it.
void appendOptionName(llvm::SmallVectorImpl<char> &message,
                      clang::DiagnosticsEngine::Level level,
                      const clang::Diagnostic &info,
                      const clang::DiagnosticOptions &options) {
  if (!options.ShowOptionNames || level == clang::DiagnosticsEngine::Note)
    return;
  llvm::StringRef name =
      clang::DiagnosticIDs::getWarningOptionForDiag(info.getID());
  // Diagnostics that no warning option controls, such as ordinary errors, give an empty name.
  if (name.empty())
    return;
  llvm::raw_svector_ostream stream(message);
  stream << " [-W" << name << "]";
}

} // namespace

// HandleDiagnostic reads the options even before a file is begun, so the pointer must hold a
// default set from the start.
DiagnosticPrinter::DiagnosticPrinter(llvm::raw_ostream &out,
                                     std::string hiddenIncluder,
                                     bool countsKept)
    : countsKept(countsKept), out(out),
      hiddenIncluder(std::move(hiddenIncluder)),
      options(new clang::DiagnosticOptions()) {}

// Defined here because the header only declares clang::TextDiagnostic, and destroying the
// unique_ptr needs the complete type.
DiagnosticPrinter::~DiagnosticPrinter() = default;

void DiagnosticPrinter::BeginSourceFile(
    const clang::LangOptions &langOptions,
    const clang::Preprocessor *preprocessor) {
  // The printer of the last file points into the options it was made with.
  text.reset();
  if (preprocessor != nullptr)
    options = &preprocessor->getDiagnostics().getDiagnosticOptions();
  text = std::make_unique<WorkFileHidingDiagnostic>(
      out, langOptions, options.get(), hiddenIncluder);
}

void DiagnosticPrinter::EndSourceFile() { text.reset(); }

void DiagnosticPrinter::HandleDiagnostic(clang::DiagnosticsEngine::Level level,
                                         const clang::Diagnostic &info) {
  if (level == clang::DiagnosticsEngine::Warning)
    ++warningCount;
  // Fatal errors rank above Error and are counted as errors too.
  if (level >= clang::DiagnosticsEngine::Error)
    ++errorCount;
  // The base class raises the counts that clang reads for its own closing line.
  if (!countsKept)
    clang::DiagnosticConsumer::HandleDiagnostic(level, info);
  // For the sequence warning, error, note, error, note, only the second and third are printed: the
  // later error finds errorCount at 2 and clears showing, which silences its note as well.
  if (firstErrorOnly) {
    // A note belongs to the diagnostic before it.
    if (level != clang::DiagnosticsEngine::Note)
      showing = level >= clang::DiagnosticsEngine::Error && errorCount == 1;
    if (!showing)
      return;
  }
  llvm::SmallString<128> message;
  info.FormatDiagnostic(message);
  appendOptionName(message, level, info, *options);

  // Messages about the command line have no place in a file.
  if (!info.getLocation().isValid() || !info.hasSourceManager()) {
    clang::TextDiagnostic::printDiagnosticLevel(out, level,
                                                options->ShowColors);
    clang::TextDiagnostic::printDiagnosticMessage(
        out, level == clang::DiagnosticsEngine::Note, message, 0,
        options->MessageLength, options->ShowColors);
    out.flush();
    return;
  }
  if (text == nullptr)
    text = std::make_unique<WorkFileHidingDiagnostic>(
        out, clang::LangOptions(), options.get(), hiddenIncluder);
  text->emitDiagnostic(
      clang::FullSourceLoc(info.getLocation(), info.getSourceManager()), level,
      message, info.getRanges(), info.getFixItHints());
  out.flush();
}

// The same words as clang's own line, which it prints only when carets are
// on.
std::string DiagnosticPrinter::statistics() const {
  if (!options->ShowCarets || (warningCount == 0 && errorCount == 0))
    return {};
  std::string line;
  if (warningCount != 0)
    line += std::to_string(warningCount) + " warning" +
            (warningCount == 1 ? "" : "s");
  if (warningCount != 0 && errorCount != 0)
    line += " and ";
  if (errorCount != 0)
    line +=
        std::to_string(errorCount) + " error" + (errorCount == 1 ? "" : "s");
  return line + " generated.\n";
}

} // namespace velmo::internal
