// The exit statuses of the tool.
#pragma once

namespace velmo::cli {

inline constexpr int kExitSuccess = 0;
/// A usage error of the command line, or an unexpected failure.
inline constexpr int kExitUsage = 1;
inline constexpr int kExitUnexpected = 1;
/// A command that failed or was refused. The tool's failure code does not fit
/// a POSIX exit status; every such code is reported as 255.
inline constexpr int kExitFailure = 255;

}  // namespace velmo::cli
