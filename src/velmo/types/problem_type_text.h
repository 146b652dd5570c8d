// Text form of a problem type: "file,stdin,stdout" or "topcoder,Class,method:type,...".
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "velmo/types/option.h"
#include "velmo/types/problem.h"
#include "velmo/types/result.h"

namespace velmo::types {

/// The problem type of the text. A Topcoder signature whose names break the
/// rules of topcoderSignatureError reads as no type.
std::optional<ProblemType> parseProblemType(std::string_view text);

/// parseProblemType with the reason: an empty error for a text of neither
/// form, the message of topcoderSignatureError for a refused signature.
Result<ProblemType> readProblemType(std::string_view text);

/// Reads a file-name text and gives its written form ("a//b.txt" -> "a/b.txt", "a/.." -> "a/../").
std::string normalizeFileNameText(std::string_view text);

template <>
struct Option<ProblemType> {
  static std::string toString(const ProblemType& type);
  static std::optional<ProblemType> fromString(std::string_view text) {
    return parseProblemType(text);
  }
};

}  // namespace velmo::types
