// The two listeners of `velmo httpServer`: Competitive Companion over HTTP and
// CHelper over plain TCP, both on 127.0.0.1.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stop_token>
#include <string>

#include "velmo/server/chelper_listener.h"
#include "velmo/server/loopback_listener.h"

namespace velmo::server {

class ExtensionServer {
 public:
  /// Starts the listener of each port in 1..65535 (0 or less leaves it off).
  /// A listener whose socket cannot be opened is reported on standard error
  /// ("velmo: Competitive Companion listener on 127.0.0.1:<port>: bind: ...")
  /// and left out.
  ExtensionServer(const std::filesystem::path& root, std::int64_t companionPort,
                  std::int64_t chelperPort);
  ~ExtensionServer();

  bool servesCompanion() const { return companion_ != nullptr; }
  bool servesCHelper() const { return chelper_ != nullptr; }

  /// Stops the CHelper listener, then the Competitive Companion one: at most
  /// the one save in progress is finished, saves that wait for their turn or
  /// for the workspace lock give up, and requests not yet handled are dropped.
  void stop();

 private:
  std::stop_source stop_;
  std::unique_ptr<LoopbackListener> companion_;
  std::unique_ptr<CHelperListener> chelper_;
};

}  // namespace velmo::server
