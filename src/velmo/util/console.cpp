#include "velmo/util/console.h"

#include <cerrno>
#include <cstdio>
#include <string>

#include "velmo/util/io_error.h"

namespace velmo::util {
namespace {

void writeOut(const char* data, std::size_t size) {
  if (std::fwrite(data, 1, size, stdout) != size) throwIoError("<stdout>", "write", errno);
}

}  // namespace

void flushStandardOutput() {
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) throwIoError("<stdout>", "write", errno);
}

void putTextLn(std::string_view text) {
  // One write per short line keeps lines of concurrent tasks from mixing.
  if (text.size() < 1024) {
    std::string line;
    line.reserve(text.size() + 1);
    line.append(text);
    line += '\n';
    writeOut(line.data(), line.size());
  } else {
    writeOut(text.data(), text.size());
    writeOut("\n", 1);
  }
  // A buffered line would fail only as the process exits, too late to fail
  // the command; flushed now, a full disk or a closed pipe does.
  flushStandardOutput();
}

void putFailureLn(std::string_view text) noexcept {
  std::fflush(stdout);
  std::string line;
  try {
    line.reserve(text.size() + 8);
    line = "velmo: ";
    line += text;
    line += '\n';
  } catch (...) {
    return;
  }
  std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace velmo::util
