/*
 * Turns a request body into a list of problems or into one error. readCompanionBody swaps out the
 * numbers a double cannot hold, decodes the text and hands the root to parseContestJson, which
 * tries it as a single problem and then as a contest. The readers below that take a value with its
 * path and pass a failure up as soon as they meet it. Decoder messages leave through
 * showInvalidBytes, because they can quote raw bytes of the body.
 */
#include "velmo/server/companion_json.h"

#include <string>
#include <utility>

#include "velmo/server/companion_json_numbers.h"
#include "velmo/types/unicode.h"

namespace velmo::server {
namespace {

// Deeper documents are refused as they are decoded: no description nests
// further than a few levels.
constexpr int kMaxJsonDepth = 64;

// The decoder quotes the bytes it last read, which need not be UTF-8: those
// that are not are shown as \xNN so that the reply and the console line are.
std::string showInvalidBytes(std::string_view text) {
  // Valid characters are copied whole, and an invalid byte becomes four characters: 0xC3 has the
  // high half 12 and the low half 3, so it shows as \xc3. The step is c.length in both cases, so
  // the loop relies on decodeUtf8At giving at least 1 for an invalid byte too.
  std::string shown;
  for (std::size_t pos = 0; pos < text.size();) {
    const types::DecodedChar c = types::decodeUtf8At(text, pos);
    if (c.valid) {
      shown.append(text.substr(pos, c.length));
    } else {
      static constexpr char kHex[] = "0123456789abcdef";
      const auto byte = static_cast<unsigned char>(text[pos]);
      shown += "\\x";
      shown += kHex[byte >> 4];
      shown += kHex[byte & 0xF];
    }
    pos += c.length;
  }
  return shown;
}

// The body runs after the kind check, so it can look up fields without testing again. Its return
// type is also this function's, so the mismatch error must convert to it.
template <typename Body>
auto readJsonObject(std::string_view name, JsonValue value, const JsonPath& path, Body&& body)
    -> decltype(body(value, path)) {
  if (!value.isObject()) return unexpected(mismatchError(name, value, path));
  return body(value, path);
}

// The input and output descriptions share their shape; File and Standard are
// the two alternatives of the result.
template <typename File, typename Standard, typename Result>
JsonResult<Result> parseStreamJson(std::string_view name, JsonValue value, const JsonPath& path) {
  return readJsonObject(name, value, path, [](JsonValue object, const JsonPath& at) {
    JsonResult<std::string> type = requireField(object, at, "type", readJsonString);
    if (!type) return JsonResult<Result>(unexpected(std::move(type).error()));
    // The comparison is exact, so "File" gives Standard, and a missing "fileName" is no error
    // then.
    if (*type != "file") return JsonResult<Result>(Result(Standard{}));
    JsonResult<std::string> fileName = requireField(object, at, "fileName", readJsonText);
    if (!fileName) return JsonResult<Result>(unexpected(std::move(fileName).error()));
    return JsonResult<Result>(Result(File{std::move(fileName).value()}));
  });
}

// Expects an object: parseContestJson and parseProblemJson check that before the call. The order
// of the reads decides which error is reported when several fields are bad.
JsonResult<types::ParsedProblem> parseProblemObject(JsonValue object, const JsonPath& path) {
  auto input = requireField(object, path, "input", parseInputJson);
  if (!input) return unexpected(std::move(input).error());
  auto output = requireField(object, path, "output", parseOutputJson);
  if (!output) return unexpected(std::move(output).error());
  auto name = requireField(object, path, "name", readJsonText);
  if (!name) return unexpected(std::move(name).error());
  auto tests = requireField(object, path, "tests", [](JsonValue value, const JsonPath& at) {
    return readJsonList(value, at, parseTestCaseJson);
  });
  if (!tests) return unexpected(std::move(tests).error());
  auto languages = requireField(object, path, "languages", readJsonMap);
  if (!languages) return unexpected(std::move(languages).error());
  auto java = requireField(*languages, path, "java", readJsonMap);
  if (!java) return unexpected(std::move(java).error());
  auto taskClass = requireField(*java, path, "taskClass", readJsonText);
  if (!taskClass) return unexpected(std::move(taskClass).error());

  types::Problem problem{std::move(name).value(), std::move(taskClass).value(),
                         types::Stream{std::move(input).value(), std::move(output).value()}};
  return types::ParsedProblem{std::move(problem), std::move(tests).value()};
}

}  // namespace

JsonResult<types::InputSource> parseInputJson(JsonValue value, const JsonPath& path) {
  return parseStreamJson<types::FileInput, types::StdIn, types::InputSource>("input description",
                                                                             value, path);
}

JsonResult<types::OutputTarget> parseOutputJson(JsonValue value, const JsonPath& path) {
  return parseStreamJson<types::FileOutput, types::StdOut, types::OutputTarget>(
      "output description", value, path);
}

JsonResult<types::TestCase> parseTestCaseJson(JsonValue value, const JsonPath& path) {
  return readJsonObject("test case", value, path, [](JsonValue object, const JsonPath& at) {
    JsonResult<std::string> input = requireField(object, at, "input", readJsonText);
    if (!input) return JsonResult<types::TestCase>(unexpected(std::move(input).error()));
    JsonResult<std::string> output = requireField(object, at, "output", readJsonText);
    if (!output) return JsonResult<types::TestCase>(unexpected(std::move(output).error()));
    return JsonResult<types::TestCase>(
        types::TestCase{std::move(input).value(), std::move(output).value()});
  });
}

JsonResult<types::ParsedProblem> parseProblemJson(JsonValue value, const JsonPath& path) {
  return readJsonObject("problem description", value, path, parseProblemObject);
}

JsonResult<std::vector<types::ParsedProblem>> parseContestJson(JsonValue root) {
  using Contest = std::vector<types::ParsedProblem>;
  const JsonPath top;
  if (!root.isObject()) return unexpected(mismatchError("a problem or a contest", root, top));
  // A root that reads as a problem wins even if it also has a "result" key. When this read fails
  // its error is dropped, so {"name": "A"} is reported as lacking "result", not "input".
  if (JsonResult<types::ParsedProblem> single = parseProblemObject(root, top)) {
    return Contest{std::move(single).value()};
  }
  const std::optional<JsonValue> result = root.find("result");
  if (!result) return unexpected(JsonReadError{top, "key \"result\" not present"});
  if (!result->isArray()) return unexpected(mismatchError("[a]", *result, top));
  return readJsonList(*result, top, parseProblemJson);
}

JsonResult<std::vector<types::ParsedProblem>> readCompanionBody(std::string_view body,
                                                                std::stop_token stop) {
  // The readers use no number's value: one a double cannot hold must not
  // refuse the body, as the decoder's conversion would.
  const CompanionJsonNumbers numbers(body);
  // numbers is declared before document and so destroyed after it, which keeps the decoded text
  // alive as long as the document. It is also needed below to undo its rewriting in an error
  // message.
  Result<JsonDocument, JsonDecodeError> document =
      JsonDocument::decode(numbers.text(), kMaxJsonDepth, std::move(stop));
  if (!document) {
    const JsonDecodeError& error = document.error();
    switch (error.kind) {
      case JsonDecodeError::Kind::Stopped:
        return unexpected(JsonReadError{{}, "the decoding was stopped"});
      case JsonDecodeError::Kind::Syntax:
        // Restoring comes before escaping, since restoreQuote searches for the quote with its raw
        // bytes. For the body 1e999x the decoder sees 0e000x, and a failure at byte 6 that quotes
        // 0e000x is shown with 1e999x again. The offset fits both texts because a rewritten number
        // keeps its length.
        if (error.byte) {
          return unexpected(JsonReadError{
              {}, showInvalidBytes(numbers.restoreQuote(error.message, *error.byte))});
        }
        break;
      case JsonDecodeError::Kind::TooDeep:
      case JsonDecodeError::Kind::TooLarge:
        break;
    }
    return unexpected(JsonReadError{{}, showInvalidBytes(error.message)});
  }
  return parseContestJson(document->root());
}

}  // namespace velmo::server
