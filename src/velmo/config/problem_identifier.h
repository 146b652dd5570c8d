// The rules a problem identifier must meet, one per place it comes from. The
// identifier names the problem's folder <root>/<id> and is stored in
// configuration files, so every rule keeps it inside the workspace. A new
// problem's name (command line, page, browser request) is held to the strict
// rule, which also keeps it readable back and clear of the tool's own files;
// a folder that exists already is reachable whenever the state file can name
// it and it is not one of the root's own entries.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace velmo::config {

/// The most bytes an identifier may have: every name the tool makes from it
/// (<id>_test.cpp the longest) and the temporary name it is written through
/// fit in one file name (NAME_MAX).
std::size_t maxProblemIdBytes();

/// Whether the workspace state file gives the text back as itself: stored as
/// core.problem, written out and read again, it is the same text. Text that is
/// not valid UTF-8, that has white space at either end or that holds a line
/// break does not come back so.
bool readsBackFromStateFile(std::string_view problemId);

/// Why the strict rule for a new problem's name refuses it, as a phrase
/// ("it is empty", "it begins with \"-\"", ...), or nothing when it passes:
/// not empty, at most maxProblemIdBytes(), not beginning with "." or "-", no
/// "/" or NUL (so never an absolute path), valid UTF-8, no control character
/// (C0, DEL, C1), no line or paragraph separator (U+2028, U+2029), nothing ICU
/// counts as default-ignorable or as a format character (types::
/// isIgnorableOrFormat: invisible characters, bidirectional controls), no
/// white space at either end, and reading back from the state file. Reserved
/// names (isReservedProblemId) are not this rule's.
std::optional<std::string> newProblemIdFault(std::string_view problemId);

/// Whether the problem's files would be files the tool writes itself, letter
/// case aside (on a file system that ignores case, Main.cpp is main.cpp):
/// "main" and "submission" (whose <id>.cpp and <id>.cs are the tool's), and
/// the root's own entries (submission.cpp, submission.cs, velmo.ini,
/// velmo.workspace, cpplib, include, templates, velmo_archive, .velmo,
/// .velmo.init).
bool isReservedProblemId(std::string_view problemId);

/// "Problem ID <id> is reserved: velmo writes its own <id>.cpp" (or its own
/// submission.cpp, submission.cs); for the archive folder "... velmo keeps
/// archived problems in velmo_archive"; for the other root entries "... velmo
/// keeps its own <entry> in the workspace root".
std::string reservedProblemIdMessage(std::string_view problemId);

/// An identifier that a judge's page gave: the strict rule, not reserved, and
/// no "\" or "%".
bool isProblemIdFromPage(std::string_view problemId);

/// The name of a new empty problem typed after `problem`: the strict rule,
/// not reserved, and every character an ASCII letter or digit, "_" or "-".
bool isNewProblemIdFromCommandLine(std::string_view text);

/// The message that refuses a name typed after `problem`, or nothing when
/// isNewProblemIdFromCommandLine takes it. A character outside the ASCII
/// letters, digits, "_" and "-" gives "<text> is not recognized as a supported
/// URL. To create an empty problem, input a valid problem ID (a string of
/// alphanumeric characters)"; a reserved name reservedProblemIdMessage; any
/// other refusal names its reason ("Problem ID <text> can't be used: it is
/// longer than 229 bytes").
std::optional<std::string> newProblemIdFromCommandLineRefusal(std::string_view text);

/// Whether the identifier names one folder directly below the root: not
/// empty, not "." or "..", no "/" or NUL. What fails names no problem.
bool namesFolderInRoot(std::string_view problemId);

/// An existing problem typed after `checkout` or `archive`: the argument
/// without the "/" and "\" at its end and then at its start; inner separators
/// stay.
std::string trimProblemIdFromCommandLine(std::string_view argument);

/// The problem folder <root>/<id> of an identifier typed on the command line
/// or read from the state file, when it holds a problem.ini that is not a
/// directory (links followed) and lies strictly inside the root. An
/// identifier that is empty, has a "." or ".." component ("/" and "\" both
/// separate components) or holds a NUL names no problem, and neither does one
/// that a symbolic link leads out of the workspace.
std::optional<std::filesystem::path> findProblemFromCommandLine(const std::filesystem::path& root,
                                                                std::string_view problemId);

/// Why an existing folder <root>/<id> (<id> possibly a path below the root)
/// is no problem the tool may act on, as the whole message, or nothing: its
/// first component is one of the root's own entries (that very name, or
/// another spelling of it that the file system takes for the same entry:
/// "<id> is not a problem: velmo keeps its own <entry> in the workspace root",
/// or "... keeps archived problems in velmo_archive"), or the state file would
/// not give the name back ("Problem <id> can't be named in .velmo/config: ...").
/// An empty identifier and one with "." or ".." components are left to
/// findProblemFromCommandLine, which finds no problem there. Names in the
/// messages are shown as util::escapeControlCharacters shows them.
std::optional<std::string> existingProblemRefusal(const std::filesystem::path& root,
                                                  std::string_view problemId);

/// existingProblemRefusal for a problem that becomes or is the active one,
/// which must also be one folder directly below the root: "Problem <id> can't
/// be the active problem: its folder is not directly in the workspace root"
/// for an identifier holding a "/" that names a problem further down
/// (findProblemFromCommandLine); any other such path is left to that
/// function, which finds no problem there.
std::optional<std::string> activeProblemRefusal(const std::filesystem::path& root,
                                                std::string_view problemId);

/// The problem that `checkout <argument>` makes active: the trimmed argument
/// (trimProblemIdFromCommandLine) when activeProblemRefusal has nothing
/// against it and it names a problem (findProblemFromCommandLine).
std::optional<std::string> findProblemToCheckOut(const std::filesystem::path& root,
                                                 std::string_view argument);

/// Whether the name is, letter case aside, one of the entries the tool keeps
/// in the folder of problem <id>, in either language: <id>.cpp, <id>.cs, the
/// test programs <id>_test.cpp and <id>_test.cs, main.cpp, main.cs,
/// submission.cpp, submission.cs, topcoder_serialize.h, problem.ini,
/// .velmoproblem, the sample tests case<N>.in and case<N>.out, the Codelite
/// project <id>.project with its Release and Debug folders, and the marker of
/// a folder being made, .velmo-incomplete.
bool isProblemFolderEntry(std::string_view name, std::string_view problemId);

/// An input or output file name that a judge's page gave for problem <id>: a
/// plain name in the problem's folder: not empty, not ".", no "/", "\", ","
/// or "..", no character the strict rule refuses (controls, invisible and
/// format characters and the rest), no white space at either end, not "stdin"
/// or "stdout" (which problem.ini reads back as the standard streams), and
/// none of the problem's own entries (isProblemFolderEntry), which the
/// solution's run would overwrite.
bool isFileNameFromPage(std::string_view fileName, std::string_view problemId);

/// Whether a problem identifier that a browser extension sent can name the
/// problem's folder: the rule for pages (isProblemIdFromPage).
bool isProblemIdFromRequest(std::string_view problemId);

/// Whether an input or output file name that a browser extension sent for
/// problem <id> is a plain name in the problem's folder: the rule for pages
/// (isFileNameFromPage).
bool isFileNameFromRequest(std::string_view fileName, std::string_view problemId);

}  // namespace velmo::config
