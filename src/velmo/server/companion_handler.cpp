#include "velmo/server/companion_handler.h"

#include "velmo/server/companion_json.h"
#include "velmo/server/received_problems.h"
#include "velmo/server/request_origin.h"
#include "velmo/util/console.h"
#include "velmo/util/escaped_text.h"

namespace velmo::server {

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
  auto problems = readCompanionBody(request.body);
  if (!problems) {
    std::string line = jsonErrorMessage(renderJsonReadError(problems.error()));
    util::putTextLn(util::escapeControlCharacters(line));
    return {400, std::move(line)};
  }
  const std::vector<std::string> unsaved = saveReceivedProblems(root, *problems, std::move(stop));
  if (unsaved.empty()) return {200, "OK"};
  std::string body;
  for (const std::string& line : unsaved) body += line + "\n";
  return {500, std::move(body)};
}

}  // namespace velmo::server
