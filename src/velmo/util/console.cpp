#include "velmo/util/console.h"

#include <cerrno>
#include <cstdio>
#include <string>

#include "velmo/util/io_error.h"

namespace velmo::util {
namespace {

thread_local HeldOutput* holder = nullptr;

void writeOut(const char* data, std::size_t size) {
  if (std::fwrite(data, 1, size, stdout) != size) throwIoError("<stdout>", "write", errno);
}

}  // namespace

HeldOutput::HeldOutput() : outer_(holder) { holder = this; }

HeldOutput::~HeldOutput() {
  if (!holding_) return;
  try {
    release();
  } catch (...) {
    // Standard output is gone; the failure that ends the command says why.
  }
}

void HeldOutput::release() {
  if (!holding_) return;
  holding_ = false;
  holder = outer_;
  std::string lines = std::move(lines_);
  if (lines.empty()) return;
  // Written through the outer holder, if any, so its order stays.
  lines.pop_back();
  putTextLn(lines);
}

void HeldOutput::discard() {
  if (!holding_) return;
  holding_ = false;
  holder = outer_;
  lines_.clear();
}

void flushStandardOutput() {
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) throwIoError("<stdout>", "write", errno);
}

void putTextLn(std::string_view text) {
  if (holder != nullptr) {
    holder->lines_.append(text);
    holder->lines_ += '\n';
    return;
  }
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
