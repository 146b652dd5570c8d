// The process entry: parses the command line, finds the workspace, runs the
// command and maps every outcome to an exit status.
#pragma once

namespace velmo::cli {

/// Everything main does. Returns the process exit status.
int velmoMain(int argc, const char* const* argv);

}  // namespace velmo::cli
