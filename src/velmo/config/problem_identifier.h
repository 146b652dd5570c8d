// The rules a problem identifier must meet, one per place it comes from. The
// identifier names the problem's folder <root>/<id> and is stored in
// configuration files, so every rule keeps it inside the workspace; those for
// text from outside (pages, browser requests) also keep it readable back.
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

/// An identifier read from the workspace state file (the active problem), and
/// the least that every source is held to: names one folder directly below
/// the root and reads back from the state file as itself. Not empty, at most
/// maxProblemIdBytes(), not beginning with "." or "-", no "/" or NUL (so never
/// an absolute path), valid UTF-8, no control character (C0, DEL, C1), no
/// bidirectional control (U+202A..U+202E, U+2066..U+2069), line or paragraph
/// separator (U+2028, U+2029) or invisible character (U+00AD, U+061C,
/// U+200B..U+200F, U+FEFF), no white space at either end, and none of the
/// root's own entries (submission.cpp, submission.cs, velmo.ini,
/// velmo.workspace, cpplib, include, templates, velmo_archive, .velmo,
/// .velmo.init), letter case aside.
bool isProblemIdFromStateFile(std::string_view problemId);

/// Whether the problem's files would be files the tool writes itself: "main"
/// and "submission" (whose <id>.cpp and <id>.cs are the tool's), and, letter
/// case aside, the root's own entries.
bool isReservedProblemId(std::string_view problemId);

/// "Problem ID <id> is reserved: velmo writes its own <id>.cpp" (or its own
/// submission.cpp, submission.cs); for the archive folder "... velmo keeps
/// archived problems in velmo_archive"; for the other root entries "... velmo
/// keeps its own <entry> in the workspace root".
std::string reservedProblemIdMessage(std::string_view problemId);

/// An identifier that a judge's page gave: the state-file rule, not reserved,
/// and no "\" or "%".
bool isProblemIdFromPage(std::string_view problemId);

/// The name of a new empty problem typed after `problem`: not empty, at most
/// maxProblemIdBytes(), not reserved, not beginning with "-", and every
/// character an ASCII letter or digit, "_" or "-".
bool isNewProblemIdFromCommandLine(std::string_view text);

/// An existing problem typed after `checkout` or `archive`: the argument
/// without the "/" and "\" at its end and then at its start; inner separators
/// stay.
std::string trimProblemIdFromCommandLine(std::string_view argument);

/// The problem folder <root>/<id> of an identifier typed on the command line,
/// when it holds a problem.ini that is not a directory (links followed) and
/// lies strictly inside the root. An identifier that is empty or has a "." or
/// ".." component ("/" and "\" both separate components), begins with "." or
/// "-", holds a character the state-file rule refuses, is not valid UTF-8 or
/// lies in one of the root's own entries names no problem, and neither does
/// one that a symbolic link leads out of the workspace.
std::optional<std::filesystem::path> findProblemFromCommandLine(const std::filesystem::path& root,
                                                                std::string_view problemId);

/// The problem that `checkout <argument>` makes active: the trimmed argument
/// (trimProblemIdFromCommandLine) when it meets the state-file rule, so that
/// the state file gives back what was checked out, and names a problem
/// (findProblemFromCommandLine).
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
/// or "..", no character the state-file rule refuses (controls, invisible
/// characters and the rest), no white space at either end, not "stdin" or "stdout" (which
/// problem.ini reads back as the standard streams), and none of the
/// problem's own entries (isProblemFolderEntry), which the solution's run
/// would overwrite.
bool isFileNameFromPage(std::string_view fileName, std::string_view problemId);

/// Whether a problem identifier that a browser extension sent can name the
/// problem's folder: the rule for pages (isProblemIdFromPage).
bool isProblemIdFromRequest(std::string_view problemId);

/// Whether an input or output file name that a browser extension sent for
/// problem <id> is a plain name in the problem's folder: the rule for pages
/// (isFileNameFromPage).
bool isFileNameFromRequest(std::string_view fileName, std::string_view problemId);

}  // namespace velmo::config
