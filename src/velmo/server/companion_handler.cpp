#include "velmo/server/companion_handler.h"

#include <optional>
#include <string>
#include <vector>

#include "velmo/server/companion_json.h"
#include "velmo/server/received_problems.h"
#include "velmo/server/request_origin.h"
#include "velmo/util/console.h"
#include "velmo/util/escaped_text.h"
#include "velmo/util/slot_limit.h"

namespace velmo::server {
namespace {

// A decode holds a few times its body's size for a moment; the saves it leads
// to run one at a time anyway. A couple at once keeps many large requests
// close to the memory of their bodies alone.
constexpr std::size_t kConcurrentDecodes = 2;

JsonResult<std::vector<types::ParsedProblem>> decodeBody(std::string_view body,
                                                         std::stop_token stop) {
  static util::SlotLimit slots(kConcurrentDecodes);
  const util::SlotLimit::Slot slot(slots, stop);
  if (!slot.taken()) return unexpected(JsonReadError{{}, "the decoding was stopped"});
  return readCompanionBody(body, std::move(stop));
}

// Counted before the first save, so a request over a bound writes nothing.
std::optional<std::string> refusalOfSize(const std::vector<types::ParsedProblem>& problems) {
  std::size_t tests = 0;
  for (const types::ParsedProblem& received : problems) tests += received.tests.size();
  auto refusal = [](std::size_t count, std::string_view what, std::size_t bound) {
    return "The request holds " + std::to_string(count) + " " + std::string(what) + "; at most " +
           std::to_string(bound) + " are allowed in one request";
  };
  if (problems.size() > kMaxRequestProblems)
    return refusal(problems.size(), "problems", kMaxRequestProblems);
  if (tests > kMaxRequestTests) return refusal(tests, "tests", kMaxRequestTests);
  return std::nullopt;
}

}  // namespace

std::string jsonErrorMessage(std::string_view error) {
  return "Could not parse input JSON: " + std::string(error);
}

std::optional<HttpResponse> screenCompanionRequest(const HttpRequest& request) {
  std::optional<std::string> refusal = refusalOfHeaderFields(request.headers);
  if (!refusal) return std::nullopt;
  util::putTextLn(*refusal);
  return HttpResponse{403, std::move(*refusal)};
}

HttpResponse handleCompanionRequest(const std::filesystem::path& root, const HttpRequest& request,
                                    std::stop_token stop) {
  auto problems = decodeBody(request.body, stop);
  if (!problems && stop.stop_requested()) {
    // The decoding may have ended early: the body may be sound.
    constexpr std::string_view kStopping = "The server is stopping";
    util::putTextLn(kStopping);
    return {500, std::string(kStopping) + "\n"};
  }
  if (!problems) {
    std::string line = jsonErrorMessage(renderJsonReadError(problems.error()));
    util::putTextLn(util::escapeControlCharacters(line));
    return {400, std::move(line)};
  }
  if (std::optional<std::string> refusal = refusalOfSize(*problems)) {
    util::putTextLn(*refusal);
    return {400, std::move(*refusal)};
  }
  const std::vector<std::string> unsaved = saveReceivedProblems(root, *problems, std::move(stop));
  if (unsaved.empty()) return {200, "OK"};
  std::string body;
  for (const std::string& line : unsaved) body += line + "\n";
  return {500, std::move(body)};
}

}  // namespace velmo::server
