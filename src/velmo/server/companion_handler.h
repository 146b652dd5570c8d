// The Competitive Companion extension's requests: a JSON body describing a
// problem or a contest, saved into the workspace.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "velmo/server/http_connection.h"

namespace velmo::server {

/// The most problems, and tests over all of them, that one request may bring
/// (a problem alone still holds at most import::kMaxProblemTests). The saves
/// hold the workspace lock a few milliseconds per problem and about one per
/// test, with four files written for each test: these keep one request's
/// writes to a couple of seconds, while a contest of the largest problems
/// and a problem at the per-problem limit among others still fit.
inline constexpr std::size_t kMaxRequestProblems = 100;
inline constexpr std::size_t kMaxRequestTests = 2000;

/// "Could not parse input JSON: <error>".
std::string jsonErrorMessage(std::string_view error);

/// A request that a web page sent, or one aimed at a host name other than
/// this machine's (refusalOfHeaderFields): the reason is printed and answered
/// 403, before the body is read. Nothing for a request to serve.
std::optional<HttpResponse> screenCompanionRequest(const HttpRequest& request);

/// Whatever the method and target: a body that reads as a problem or a
/// contest is saved (saveReceivedProblems) and answered 200 "OK" when every
/// problem was saved, else 500 with one line for each problem not saved
/// ("<id>: <why>"); any other body prints jsonErrorMessage of the rendered
/// read error and is answered 400 with that same line. A body of more than
/// kMaxRequestProblems problems or kMaxRequestTests tests is refused whole
/// before anything is written: it prints "The request holds <n> problems
/// (or tests); at most <bound> are allowed in one request" and is answered
/// 400 with that line. Two bodies at most are
/// decoded at once (readCompanionBody); a stop request ends the wait for a
/// turn and the decoding, which prints "The server is stopping" and is
/// answered 500 with that line.
HttpResponse handleCompanionRequest(const std::filesystem::path& root, const HttpRequest& request,
                                    std::stop_token stop = {});

}  // namespace velmo::server
