// Whole-file reads and writes of the builder, failing loudly: a file that
// cannot be read or written is an exception, never a silent empty text.
// Writes follow the tool's one temporary-file protocol
// (velmo/util/temporary_file.h).
#pragma once

#include <string>
#include <string_view>

namespace velmo::internal {

/// The bytes of the file at path. Throws std::runtime_error
/// "File not found: " + path when it cannot be opened or read.
std::string readFile(const std::string &path);

/// Writes a work file of the builder: path's folder is the tool's own (the
/// problem's .velmoproblem), opened without following a link (a link there
/// is refused), and the file replaces its entry through a temporary file and
/// a rename, so a link or a hard link at the entry is replaced, never written
/// through. A work file is made again by every run, so it is not flushed to
/// the disk. Throws std::runtime_error "Cannot write file: <path>: ..." with
/// the system's text.
void writeFile(const std::string &path, std::string_view bytes);

/// Replaces the file at path by one holding bytes, through a temporary file
/// in the same directory and a rename, so the old file stays whole until the
/// new one is complete; the content and then the folder are flushed to the
/// disk. An existing file's permission bits are kept. Throws
/// std::runtime_error "Cannot write file: <path>: ..." with the system's
/// text, leaving the old file as it was.
void replaceFile(const std::string &path, std::string_view bytes);

} // namespace velmo::internal
