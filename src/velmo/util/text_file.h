// UTF-8 text files, atomic replacement and the text form of paths. Bytes go
// to and from files unchanged: no byte-order mark, no line-end translation,
// whatever the locale.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "velmo/types/result.h"

namespace velmo::util {

class OwnFolder;

/// The whole file as UTF-8 text, unchanged; an undecodable byte gives the error
/// of decodeUtf8Safe ("Cannot decode byte '\xNN': ... Invalid UTF-8 stream").
/// A missing or unreadable file, a directory, or anything but a regular file
/// throws IoError.
Result<std::string> readTextFile(const std::filesystem::path& path);

/// The whole file's bytes, unchecked; fails as readTextFile does.
std::string readFileBytes(const std::filesystem::path& path);

/// Replaces the file whole with the bytes (see AtomicFile): a reader sees the
/// old or the new content and a failure leaves the target as it was. An
/// existing target keeps its permissions, a new one gets those of a new file;
/// a symbolic link stays and its target is replaced. The directory must
/// exist. Every file the tool writes goes through here. Throws IoError.
void writeTextFile(const std::filesystem::path& path, std::string_view text);
/// The same for the entry `name` of the tool's own folder: the entry itself
/// is replaced, a link there never written through (see AtomicFile).
void writeTextFile(const OwnFolder& folder, std::string_view name, std::string_view text);

/// The name as UTF-8 text: bytes that are not UTF-8 are shown as the
/// characters U+0080..U+00FF of the same value, so a message can hold it.
std::string nameToText(std::string_view name);

/// "/" for an absolute path, each directory followed by "/", then the file
/// name; a directory path ("a/b/", "a/..") ends with "/". Bytes of a name that
/// are not UTF-8 are shown as the characters U+0080..U+00FF of the same value.
std::string pathToText(const std::filesystem::path& path);

}  // namespace velmo::util
