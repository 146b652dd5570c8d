#include "velmo/html/tokenizer.h"

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>

#include "velmo/html/entity_table.h"
#include "velmo/types/ascii_case.h"
#include "velmo/types/unicode.h"

namespace velmo::html {
namespace {

bool isAsciiAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }
bool isAsciiAlnum(char c) { return isAsciiAlpha(c) || isAsciiDigit(c); }
bool isHexDigit(char c) {
  return isAsciiDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

using types::equalsIgnoringAsciiCase;
using types::lowerAscii;

// What the code points 0x80..0x9F of a numeric reference stand for: the
// characters of windows-1252, as browsers read them (0 keeps the code point).
constexpr char32_t kWindows1252[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char32_t numericReferenceValue(char32_t value) {
  if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0xFFFD;
  if (value >= 0x80 && value <= 0x9F && kWindows1252[value - 0x80] != 0) {
    return kWindows1252[value - 0x80];
  }
  return value;
}

// Decodes the reference at text[pos] == '&' into out and gives the length it
// took, or 0 when nothing there is a reference.
std::size_t decodeReferenceAt(std::string_view text, std::size_t pos, bool inAttribute,
                              std::string& out) {
  std::size_t i = pos + 1;
  if (i < text.size() && text[i] == '#') {
    ++i;
    const bool hex = i < text.size() && (text[i] == 'x' || text[i] == 'X');
    if (hex) ++i;
    const std::size_t digitsStart = i;
    char32_t value = 0;
    for (; i < text.size() && (hex ? isHexDigit(text[i]) : isAsciiDigit(text[i])); ++i) {
      const char c = text[i];
      const unsigned digit = isAsciiDigit(c) ? c - '0' : lowerAscii(c) - 'a' + 10;
      // Saturate: every value past U+10FFFF reads as one invalid value.
      if (value <= 0x10FFFF) value = value * (hex ? 16 : 10) + digit;
    }
    if (i == digitsStart) return 0;
    if (i < text.size() && text[i] == ';') ++i;
    types::appendUtf8(out, numericReferenceValue(value));
    return i - pos;
  }

  std::size_t end = i;
  while (end < text.size() && end - i < kLongestEntityName && isAsciiAlnum(text[end])) ++end;
  if (end == i) return 0;
  if (end < text.size() && text[end] == ';') {
    if (std::optional<std::string_view> value = findEntity(text.substr(i, end + 1 - i))) {
      out += *value;
      return end + 1 - pos;
    }
  }
  // A legacy reference without ";": the longest name that is one.
  for (std::size_t length = end - i; length > 0; --length) {
    std::optional<std::string_view> value = findEntity(text.substr(i, length));
    if (!value) continue;
    const std::size_t next = i + length;
    if (inAttribute && next < text.size() && (isAsciiAlnum(text[next]) || text[next] == '=')) {
      return 0;
    }
    out += *value;
    return next - pos;
  }
  return 0;
}

void appendDecoded(std::string& out, std::string_view text, bool inAttribute) {
  out.reserve(out.size() + text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t amp = text.find('&', pos);
    if (amp == std::string_view::npos) {
      out += text.substr(pos);
      break;
    }
    out += text.substr(pos, amp - pos);
    const std::size_t taken = decodeReferenceAt(text, amp, inAttribute, out);
    if (taken == 0) {
      out += '&';
      pos = amp + 1;
    } else {
      pos = amp + taken;
    }
  }
}

// What a page holds, counted by a first reading so that the second makes
// its list at the final size: growing it would copy it and hold the old and
// the new room at once.
struct Counter {
  std::size_t tags = 0;
  std::size_t attributes = 0;

  void text(std::string_view) { ++tags; }
  void rawText(std::string_view) { ++tags; }
  void comment(std::string_view) { ++tags; }
  void openTag(std::string_view) {}
  void attribute(std::string_view, std::string_view) { ++attributes; }
  void endOpenTag(bool selfClosing) { tags += selfClosing ? 2 : 1; }
  void closeTag(std::string_view) { ++tags; }
};

// Makes the list: names and texts without references view the page, decoded
// ones are kept by the list.
class Builder {
 public:
  Builder(Tags& tags, std::size_t attributes)
      : tags_(tags), attributes_(tags.newAttributes(attributes)) {}

  void text(std::string_view raw) { tags_.add(Tag::textItem(decoded(raw, false))); }
  void rawText(std::string_view text) { tags_.add(Tag::textItem(text)); }
  void comment(std::string_view text) { tags_.add(Tag::comment(text)); }
  void openTag(std::string_view name) {
    openName_ = name;
    openStart_ = used_;
  }
  void attribute(std::string_view name, std::string_view rawValue) {
    attributes_[used_++] = {name, decoded(rawValue, true)};
  }
  void endOpenTag(bool selfClosing) {
    tags_.add(Tag::open(openName_, attributes_.subspan(openStart_, used_ - openStart_)));
    if (selfClosing) tags_.add(Tag::close(openName_));
  }
  void closeTag(std::string_view name) { tags_.add(Tag::close(name)); }

 private:
  std::string_view decoded(std::string_view raw, bool inAttribute) {
    if (raw.find('&') == std::string_view::npos) return raw;
    scratch_.clear();
    appendDecoded(scratch_, raw, inAttribute);
    return scratch_ == raw ? raw : tags_.keep(scratch_);
  }

  Tags& tags_;
  std::span<Attribute> attributes_;
  std::size_t used_ = 0;
  std::size_t openStart_ = 0;
  std::string_view openName_;
  std::string scratch_;
};

template <typename Sink>
class Tokenizer {
 public:
  Tokenizer(std::string_view page, Sink& sink) : page_(page), sink_(sink) {}

  void run() {
    while (pos_ < page_.size()) {
      if (page_[pos_] == '<' && readMarkup()) continue;
      // Text up to the next "<": a "<" that starts no markup stays in it.
      if (textStart_ == std::string_view::npos) textStart_ = pos_;
      const std::size_t next = page_.find('<', pos_ + 1);
      pos_ = next == std::string_view::npos ? page_.size() : next;
    }
    flushText();
  }

 private:
  bool at(std::size_t i, char c) const { return i < page_.size() && page_[i] == c; }

  // The text since the last item, which ends where markup starts (pos_).
  void flushText() {
    if (textStart_ == std::string_view::npos) return;
    sink_.text(page_.substr(textStart_, pos_ - textStart_));
    textStart_ = std::string_view::npos;
  }

  // The markup starting at the "<" at pos_, or false when it starts none.
  bool readMarkup() {
    const std::size_t next = pos_ + 1;
    if (next >= page_.size()) return false;
    const char c = page_[next];
    if (page_.substr(pos_).starts_with("<!--")) {
      flushText();
      readComment();
    } else if (c == '!' || c == '?') {
      flushText();
      readDelimited(2, ">");
    } else if (c == '/' && next + 1 < page_.size() && isAsciiAlpha(page_[next + 1])) {
      flushText();
      readCloseTag();
    } else if (isAsciiAlpha(c)) {
      flushText();
      readOpenTag();
    } else {
      return false;
    }
    return true;
  }

  // "<!-->" and "<!--->" are whole (empty) comments, as browsers read them.
  void readComment() {
    for (std::string_view abrupt : {"<!-->", "<!--->"}) {
      if (page_.substr(pos_).starts_with(abrupt)) {
        sink_.comment({});
        pos_ += abrupt.size();
        return;
      }
    }
    readDelimited(4, "-->");
  }

  // A comment: what stands between the opening delimiter and `close`, or to
  // the end of the page.
  void readDelimited(std::size_t openLength, std::string_view close) {
    const std::size_t start = pos_ + openLength;
    std::size_t end = page_.find(close, start);
    const std::size_t after = end == std::string_view::npos ? page_.size() : end + close.size();
    if (end == std::string_view::npos) end = page_.size();
    sink_.comment(page_.substr(start, end - start));
    pos_ = after;
  }

  std::string_view readName() {
    const std::size_t start = pos_;
    while (pos_ < page_.size() && !isSpace(page_[pos_]) && page_[pos_] != '/' &&
           page_[pos_] != '>') {
      ++pos_;
    }
    return page_.substr(start, pos_ - start);
  }

  void skipSpace() {
    while (pos_ < page_.size() && isSpace(page_[pos_])) ++pos_;
  }

  void readCloseTag() {
    pos_ += 2;
    const std::string_view name = readName();
    const std::size_t end = page_.find('>', pos_);
    pos_ = end == std::string_view::npos ? page_.size() : end + 1;
    sink_.closeTag(name);
  }

  void readOpenTag() {
    ++pos_;
    const std::string_view name = readName();
    sink_.openTag(name);
    bool selfClosing = false;
    for (;;) {
      skipSpace();
      if (pos_ >= page_.size()) break;
      if (page_[pos_] == '>') {
        ++pos_;
        break;
      }
      if (page_[pos_] == '/') {
        ++pos_;
        if (at(pos_, '>')) {
          ++pos_;
          selfClosing = true;
          break;
        }
        continue;
      }
      readAttribute();
    }
    sink_.endOpenTag(selfClosing);
    if (!selfClosing &&
        (equalsIgnoringAsciiCase(name, "script") || equalsIgnoringAsciiCase(name, "style"))) {
      readRawText(name);
    }
  }

  void readAttribute() {
    // The first character may be "=", as browsers read "<a =x>".
    const std::size_t start = pos_++;
    while (pos_ < page_.size() && !isSpace(page_[pos_]) && page_[pos_] != '/' &&
           page_[pos_] != '>' && page_[pos_] != '=') {
      ++pos_;
    }
    const std::string_view name = page_.substr(start, pos_ - start);
    const std::size_t afterName = pos_;
    skipSpace();
    if (!at(pos_, '=')) {
      pos_ = afterName;
      sink_.attribute(name, {});
      return;
    }
    ++pos_;
    skipSpace();
    std::string_view raw;
    if (at(pos_, '"') || at(pos_, '\'')) {
      const char quote = page_[pos_++];
      std::size_t end = page_.find(quote, pos_);
      if (end == std::string_view::npos) end = page_.size();
      raw = page_.substr(pos_, end - pos_);
      pos_ = end < page_.size() ? end + 1 : end;
    } else {
      const std::size_t valueStart = pos_;
      while (pos_ < page_.size() && !isSpace(page_[pos_]) && page_[pos_] != '>') ++pos_;
      raw = page_.substr(valueStart, pos_ - valueStart);
    }
    sink_.attribute(name, raw);
  }

  // The content of a script or style element is one text, markup and
  // references included, up to its close tag (any letter case).
  void readRawText(std::string_view name) {
    std::size_t search = pos_;
    std::size_t end = page_.size();
    while ((search = page_.find("</", search)) != std::string_view::npos) {
      const std::size_t nameEnd = search + 2 + name.size();
      if (nameEnd <= page_.size() &&
          equalsIgnoringAsciiCase(page_.substr(search + 2, name.size()), name) &&
          (nameEnd == page_.size() || isSpace(page_[nameEnd]) || page_[nameEnd] == '>' ||
           page_[nameEnd] == '/')) {
        end = search;
        break;
      }
      search += 2;
    }
    if (end > pos_) sink_.rawText(page_.substr(pos_, end - pos_));
    pos_ = end;
  }

  std::string_view page_;
  Sink& sink_;
  std::size_t pos_ = 0;
  std::size_t textStart_ = std::string_view::npos;
};

}  // namespace

std::string decodeCharacterReferences(std::string_view text, bool inAttribute) {
  std::string out;
  appendDecoded(out, text, inAttribute);
  return out;
}

Tags tokenize(std::string_view page) {
  // Tags hold 32-bit sizes; pages are capped far below this.
  if (page.size() > kLongestPage) throw std::length_error("page too large to tokenize");
  Counter counter;
  Tokenizer(page, counter).run();
  Tags tags;
  tags.reserve(counter.tags);
  Builder builder(tags, counter.attributes);
  Tokenizer(page, builder).run();
  return tags;
}

}  // namespace velmo::html
