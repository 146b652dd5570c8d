/*
 * Splits file names into a base name and dot-separated extensions, and builds on that split to
 * sort out test files, derive an expected-output name and judge whether a name can be used. The
 * listings, hasLastExtension, expectedOutputName and unusableTestFileName go through
 * splitFileName, so a change to its dot rules moves them together. Apart from cleanTestDir, which
 * unlinks entries of an open folder, the functions work on the names passed in and do not touch
 * the disk. One UTF-8 decoder serves two ends: it rejects a badly encoded test name, and it finds
 * the bytes to replace in an executable's path.
 */
#include "velmo/sample_tests/test_file_names.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "velmo/sample_tests/previous_run.h"
#include "velmo/sample_tests/white_space_scan.h"
#include "velmo/util/atomic_file.h"
#include "velmo/util/io_error.h"
#include "velmo/util/own_folder.h"

namespace velmo::sample_tests {

namespace {

// Matched by exact equality in cleanTestDir, so a name differing only in case, such as Report.txt,
// is removed.
constexpr std::array<std::string_view, 4> kKeptNames = {"testList.txt", "report.txt",
                                                        kPreviousReportName, "velmoExe.txt"};

// Looks at the last component of each path alone, not at what kind of entry it is.
std::vector<std::string> baseNamesOfKind(const std::vector<std::filesystem::path>& entries,
                                         std::string_view extension) {
  std::vector<std::string> names;
  for (const std::filesystem::path& entry : entries) {
    std::string fileName = entry.filename().string();
    if (hasLastExtension(fileName, extension)) names.push_back(splitFileName(fileName).baseName);
  }
  return names;
}

// Length of the well-formed UTF-8 sequence at the start of text, 0 if none.
std::size_t validSequenceLength(std::string_view text) {
  // Where char is signed, a byte such as 0xC3 would be negative without the cast and miss the
  // range tests below.
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  auto isContinuation = [&](std::size_t i) { return i < text.size() && (byte(i) & 0xC0) == 0x80; };
  // Reads byte 0 unchecked, so text must not be empty; both callers loop only while bytes remain.
  unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  std::size_t length;
  char32_t codePoint;
  // 0xC0 and 0xC1 could only begin overlong forms of ASCII; leaving them out here is why length 2
  // needs no overlong test below.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    codePoint = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    codePoint = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    codePoint = lead & 0x07;
  } else {
    return 0;
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (!isContinuation(i)) return 0;
    // Each continuation byte adds six bits: E2 82 AC starts as 0x2, becomes 0x82 and ends as
    // 0x20AC.
    codePoint = (codePoint << 6) | (byte(i) & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF do not decode.
  if ((length == 3 && codePoint < 0x800) || (length == 4 && codePoint < 0x10000) ||
      (codePoint >= 0xD800 && codePoint <= 0xDFFF) || codePoint > 0x10FFFF)
    return 0;
  return length;
}

// Whether a white-space character of the tool's set occurs anywhere in the name.
bool hasWhiteSpace(std::string_view name) {
  // Steps by whole characters so that the white-space test is asked at character starts; the
  // caller has already checked the name to be UTF-8.
  for (std::size_t pos = 0; pos < name.size(); pos += detail::characterLengthAt(name, pos)) {
    if (detail::whiteSpaceLengthAt(name, pos) != 0) return true;
  }
  return false;
}

}  // namespace

FileNameParts splitFileName(std::string_view fileName) {
  FileNameParts parts;
  if (fileName.empty()) return parts;
  std::size_t leadingDots = fileName.find_first_not_of('.');
  // A name made only of dots is all base name and gets no extension.
  if (leadingDots == std::string_view::npos) leadingDots = fileName.size();
  std::string_view rest = fileName.substr(leadingDots);
  std::size_t firstDot = rest.find('.');
  parts.baseName =
      std::string(fileName.substr(0, leadingDots)) + std::string(rest.substr(0, firstDot));
  // Each round takes the piece after one dot, so "a." yields one empty extension and ".a.b.in"
  // yields the base ".a" with "b" and "in".
  while (firstDot != std::string_view::npos) {
    rest.remove_prefix(firstDot + 1);
    firstDot = rest.find('.');
    parts.extensions.emplace_back(rest.substr(0, firstDot));
  }
  return parts;
}

bool hasLastExtension(std::string_view fileName, std::string_view extension) {
  FileNameParts parts = splitFileName(fileName);
  return !parts.extensions.empty() && parts.extensions.back() == extension;
}

std::vector<std::string> listTestInputs(const std::vector<std::filesystem::path>& entries) {
  return baseNamesOfKind(entries, "in");
}

std::vector<std::string> listSkipMarkers(const std::vector<std::filesystem::path>& entries) {
  return baseNamesOfKind(entries, "skip");
}

std::string expectedOutputName(std::string_view fileName) {
  FileNameParts parts = splitFileName(fileName);
  // Without an extension there is nothing to replace, so the suffix is appended: "a" gives
  // "a.etalon".
  if (parts.extensions.empty()) return std::string(fileName) + ".etalon";
  parts.extensions.back() = "etalon";
  std::string name = parts.baseName;
  for (const std::string& extension : parts.extensions) name += "." + extension;
  return name;
}

std::optional<std::string> unusableTestFileName(std::string_view fileName,
                                                std::size_t fileNameLimit) {
  const bool isInput = hasLastExtension(fileName, "in");
  if (!isInput && !hasLastExtension(fileName, "out")) return std::nullopt;
  for (std::string_view rest = fileName; !rest.empty();) {
    std::size_t length = validSequenceLength(rest);
    if (length == 0) return "its name is not valid UTF-8";
    rest.remove_prefix(length);
  }
  // Every file of the test directory is written under a temporary name
  // first, which is longer than the file's own.
  const std::size_t room = fileNameLimit - std::min(fileNameLimit, util::kTemporaryNameExtraBytes);
  if (isInput) {
    const std::string testName = splitFileName(fileName).baseName;
    if (hasWhiteSpace(testName)) return "its test name holds white space";
    // Either name can be the longer one: a.in has 4 bytes against 8 for a.etalon, while
    // a.long.part.in has 14 against the same 8.
    if (std::max(fileName.size(), testName.size() + std::string_view(".etalon").size()) > room) {
      return "the names of its test's files would be too long";
    }
  } else if (expectedOutputName(fileName).size() > room) {
    return "the name of its copy as expected output would be too long";
  }
  return std::nullopt;
}

void cleanTestDir(const util::OwnFolder& testDir, const std::vector<std::string>& names) {
  for (const std::string& fileName : names) {
    bool kept = false;
    for (std::string_view keptName : kKeptNames) kept = kept || fileName == keptName;
    if (kept) continue;
    // unlink rather than std::filesystem::remove: a directory here is not
    // ours to delete, even an empty one, so the refresh stops at it.
    if (::unlinkat(testDir.fd(), fileName.c_str(), 0) != 0 && errno != ENOENT) {
      // Saved first because building the message may overwrite errno.
      int error = errno;
      throw util::IoError("Cannot remove " + (testDir.path() / fileName).string() + ": " +
                          std::strerror(error));
    }
  }
}

std::string executablePathText(const std::filesystem::path& executable) {
  std::string_view bytes = executable.native();
  std::string text;
  text.reserve(bytes.size());
  while (!bytes.empty()) {
    std::size_t length = validSequenceLength(bytes);
    if (length == 0) {
      text += "\xEF\xBF\xBD";
      // Skips just the bad byte, so decoding resumes right behind it: a path ending in the cut-off
      // sequence E2 82 gets two replacement characters.
      length = 1;
    } else {
      text += bytes.substr(0, length);
    }
    bytes.remove_prefix(length);
  }
  return text;
}

}  // namespace velmo::sample_tests
