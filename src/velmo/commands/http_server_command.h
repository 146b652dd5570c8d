// The `httpServer` command: receives problems from the browser extensions
// until a line (or the end of input) arrives on standard input.
#pragma once

#include <filesystem>
#include <istream>

namespace velmo::commands {

/// Reads core.companion_port and core.chelper_port (defaults 8080 and 4243; a
/// value that is not a whole number in ..65535 stops the command with "Couldn't
/// parse option <value>"), starts the listener of each port above 0, prints
/// "Running HTTP server for <extensions>. Press Return to terminate." and
/// serves until a line or the end of input arrives, then stops the listeners.
/// With both ports off it prints "Both CHelper and Competitive Companion
/// servers are disabled. Exiting now."; when no enabled listener could be
/// opened it stops with "No extension server could be started".
void runHttpServer(const std::filesystem::path& root, std::istream& input);

}  // namespace velmo::commands
