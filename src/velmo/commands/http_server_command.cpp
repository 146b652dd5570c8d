/*
 * Serves the browser extensions while the calling thread blocks on one read of the input. Both
 * ports are settled first, then the listeners are opened, and the end of that read stops them. The
 * changes to SIGPIPE and to output buffering affect the whole process; they are made before the
 * server exists and stay in force after the return.
 */
#include "velmo/commands/http_server_command.h"

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <string>

#include "velmo/config/config_error.h"
#include "velmo/config/context.h"
#include "velmo/config/workspace_config.h"
#include "velmo/config/workspace_settings.h"
#include "velmo/server/extension_server.h"
#include "velmo/util/console.h"

namespace velmo::commands {
namespace {

// A port above 65535 is refused like any value that is no port.
std::int64_t checkedPort(config::Context& context, std::int64_t port, std::string_view key) {
  // Only the upper bound is checked: 65535 passes and 65536 throws, while zero and negative values
  // go through, as they turn a listener off.
  if (port > 65535) {
    config::throwMessage("Couldn't parse option " +
                         context.getPropText(config::readVelmoConfig(context), "core", key));
  }
  return port;
}

// Needs at least one listener to be served, since the last return takes CHelper for granted; the
// caller rules out the empty case first.
std::string_view servedExtensions(const server::ExtensionServer& server) {
  if (server.servesCHelper() && server.servesCompanion())
    return "CHelper and Competitive Companion extensions";
  if (server.servesCompanion()) return "Competitive Companion extension";
  return "CHelper extension";
}

}  // namespace

void runHttpServer(const std::filesystem::path& root, std::istream& input) {
  config::Context context(root);
  const std::int64_t companionPort =
      checkedPort(context, config::getCompanionPort(context), "companion_port");
  const std::int64_t chelperPort =
      checkedPort(context, config::getChelperPort(context), "chelper_port");
  if (companionPort <= 0 && chelperPort <= 0) {
    util::putTextLn("Both CHelper and Competitive Companion servers are disabled. Exiting now.");
    return;
  }

  // A reply to a peer that has gone must not end the process, and every
  // line of every task must show at once.
  std::signal(SIGPIPE, SIG_IGN);
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  std::setvbuf(stderr, nullptr, _IONBF, 0);

  server::ExtensionServer server(root, companionPort, chelperPort);
  // An enabled port may still fail to open, so the server is asked what it serves; one open
  // listener is enough to go on.
  if (!server.servesCompanion() && !server.servesCHelper()) {
    config::throwMessage("No extension server could be started");
  }
  util::putTextLn("Running HTTP server for " + std::string(servedExtensions(server)) +
                  ". Press Return to terminate.");
  std::string line;
  // The text of the line is ignored and a failed read counts as a stop too, so with an input
  // already at its end the server stops at once.
  std::getline(input, line);
  server.stop();
}

}  // namespace velmo::commands
