// The JSON that the Competitive Companion extension sends: one problem
// description, or a contest whose descriptions are listed under "result".
// Pure readers; the error texts are those the extension's user sees.
#pragma once

#include <stop_token>
#include <string_view>
#include <vector>

#include "velmo/server/json_read.h"
#include "velmo/types/operations.h"
#include "velmo/types/problem.h"

namespace velmo::server {

/// An input description: "type" (a string) exactly "file" gives the file named
/// by "fileName", anything else the standard input ("fileName" unread).
JsonResult<types::InputSource> parseInputJson(JsonValue value, const JsonPath& path);
/// The same for an output description.
JsonResult<types::OutputTarget> parseOutputJson(JsonValue value, const JsonPath& path);
/// A sample test: "input", then "output", both strings.
JsonResult<types::TestCase> parseTestCaseJson(JsonValue value, const JsonPath& path);

/// A problem description: "input", "output", "name", "tests", then
/// languages.java.taskClass (the identifier), read in that order; the first
/// failure wins. Errors of "java" and "taskClass" are placed as if both were
/// members of the description itself. Names and identifiers are not checked.
JsonResult<types::ParsedProblem> parseProblemJson(JsonValue value, const JsonPath& path);

/// A whole document: the root object as one problem; failing that, its
/// "result" array of problems (element n at $[n]). A failure of the root read
/// as one problem is not shown: the "result" read reports instead.
JsonResult<std::vector<types::ParsedProblem>> parseContestJson(JsonValue root);

/// Decodes a request body (exactly one JSON value, white space around it
/// allowed; strings must be UTF-8; values nested at most 64 levels deep) and
/// reads it with parseContestJson, in time and memory linear in the body. A
/// body that does not decode fails at "$" with the decoder's message. A stop
/// request ends the decoding early: the body then fails at "$" too ("the
/// decoding was stopped").
JsonResult<std::vector<types::ParsedProblem>> readCompanionBody(std::string_view body,
                                                                std::stop_token stop = {});

}  // namespace velmo::server
