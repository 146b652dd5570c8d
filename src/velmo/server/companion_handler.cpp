#include "velmo/server/companion_handler.h"

#include "velmo/server/companion_json.h"
#include "velmo/server/received_problems.h"
#include "velmo/util/console.h"

namespace velmo::server {

std::string jsonErrorMessage(std::string_view error) {
  return "Could not parse input JSON: " + std::string(error);
}

HttpResponse handleCompanionRequest(const std::filesystem::path& root, const HttpRequest& request) {
  auto problems = readCompanionBody(request.body);
  if (!problems) {
    std::string line = jsonErrorMessage(renderJsonReadError(problems.error()));
    util::putTextLn(line);
    return {400, std::move(line)};
  }
  saveReceivedProblems(root, *problems);
  return {200, "OK"};
}

}  // namespace velmo::server
