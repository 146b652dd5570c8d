// The Competitive Companion extension's requests: a JSON body describing a
// problem or a contest, saved into the workspace.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "velmo/server/http_connection.h"

namespace velmo::server {

/// "Could not parse input JSON: <error>".
std::string jsonErrorMessage(std::string_view error);

/// Whatever the method and target: a body that reads as a problem or a
/// contest is saved (saveReceivedProblems) and answered 200 "OK", whatever
/// saving printed; any other body prints jsonErrorMessage of the rendered
/// read error and is answered 400 with that same line.
HttpResponse handleCompanionRequest(const std::filesystem::path& root, const HttpRequest& request);

}  // namespace velmo::server
