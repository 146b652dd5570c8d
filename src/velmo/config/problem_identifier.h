// The rules a problem identifier must meet, one per place it comes from. The
// identifier names the problem's folder <root>/<id> and is stored in
// configuration files, so every rule keeps it inside the workspace; those for
// text from outside (pages, browser requests) also keep it readable back.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace velmo::config {

/// An identifier read from the workspace state file (the active problem):
/// names one folder directly below the root: not empty, not "." or "..", no
/// "/" or NUL (so never an absolute path), and valid UTF-8.
bool isProblemIdFromStateFile(std::string_view problemId);

/// Whether the problem's solution file <id>.cpp (or the C# one) would be a
/// file the tool writes itself: "main" and "submission".
bool isReservedProblemId(std::string_view problemId);

/// "Problem ID <id> is reserved: velmo writes its own <id>.cpp".
std::string reservedProblemIdMessage(std::string_view problemId);

/// An identifier that a judge's page gave: the state-file rule, not reserved,
/// and no "\", control character or "%" and no white space at either end
/// (each would not survive the configuration files).
bool isProblemIdFromPage(std::string_view problemId);

/// An identifier that a browser extension's request gave: the page rule.
bool isProblemIdFromRequest(std::string_view problemId);

/// The name of a new empty problem typed after `problem`: not empty, not
/// reserved, and every character an ASCII letter or digit, "_" or "-".
bool isNewProblemIdFromCommandLine(std::string_view text);

/// An existing problem typed after `checkout` or `archive`: the argument
/// without the "/" and "\" at its end and then at its start; inner separators
/// stay.
std::string trimProblemIdFromCommandLine(std::string_view argument);

/// The problem folder <root>/<id> of an identifier typed on the command line,
/// when it holds a problem.ini that is not a directory (links followed) and
/// lies strictly inside the root. An identifier that is empty or has a "." or
/// ".." component ("/" and "\" both separate components) or is not valid UTF-8
/// names no problem, and neither does one that a symbolic link leads out of
/// the workspace.
std::optional<std::filesystem::path> findProblemFromCommandLine(const std::filesystem::path& root,
                                                                std::string_view problemId);

/// An input or output file name that a judge's page gave: a plain name in the
/// problem's folder: not empty, not ".", no "/", "\", "," or "..", no control
/// character and no white space at either end.
bool isFileNameFromPage(std::string_view fileName);

/// An input or output file name that a browser extension's request gave: the
/// page rule.
bool isFileNameFromRequest(std::string_view fileName);

/// Whether a problem identifier that a browser extension sent can name the
/// problem's folder: the rule for pages (isProblemIdFromPage).
bool isProblemIdFromRequest(std::string_view problemId);

/// Whether an input or output file name that a browser extension sent is a
/// plain name in the problem's folder: the rule for pages (isFileNameFromPage).
bool isFileNameFromRequest(std::string_view fileName);

}  // namespace velmo::config
