#include "velmo/server/extension_server.h"

#include <cstddef>
#include <exception>
#include <memory>
#include <optional>

#include "velmo/server/companion_handler.h"
#include "velmo/util/console.h"
#include "velmo/util/io_error.h"

namespace velmo::server {
namespace {

// Many at once, as a contest's problems arrive together; idle or dripping
// peers beyond that make room for new ones.
constexpr LoopbackListener::Options kCompanionOptions{128, std::chrono::seconds(10)};
// The bodies that all of them hold at once: eight of the largest. A decode
// takes a few times its body for a moment, two at a time.
constexpr std::size_t kCompanionBodyBytes = 64 * 1024 * 1024;

std::optional<util::FileDescriptor> openOrReport(std::int64_t port, std::string_view name) {
  try {
    return openLoopbackListener(static_cast<std::uint16_t>(port), name);
  } catch (const util::IoError& failure) {
    util::putFailureLn(failure.what());
    return std::nullopt;
  }
}

}  // namespace

ExtensionServer::ExtensionServer(const std::filesystem::path& root, std::int64_t companionPort,
                                 std::int64_t chelperPort) {
  if (companionPort > 0 && companionPort <= 65535) {
    if (auto socket = openOrReport(companionPort, "Competitive Companion listener")) {
      companion_ = std::make_unique<LoopbackListener>(
          std::move(*socket),
          [root, stop = stop_.get_token(),
           budget = std::make_shared<BodyBudget>(kCompanionBodyBytes)](Connection& connection) {
            serveHttpConnection(
                connection,
                [&](const HttpRequest& request) {
                  return handleCompanionRequest(root, request, stop);
                },
                screenCompanionRequest, HttpLimits{.bodyBudget = budget.get()});
          },
          kCompanionOptions);
    }
  }
  if (chelperPort > 0 && chelperPort <= 65535) {
    if (auto socket = openOrReport(chelperPort, "CHelper listener")) {
      chelper_ = std::make_unique<CHelperListener>(root, std::move(*socket), stop_.get_token());
    }
  }
}

ExtensionServer::~ExtensionServer() { stop(); }

void ExtensionServer::stop() {
  stop_.request_stop();
  if (chelper_) chelper_->stop();
  if (companion_) companion_->stop();
}

}  // namespace velmo::server
