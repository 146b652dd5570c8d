#include "velmo/server/companion_json_numbers.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <system_error>

namespace velmo::server {
namespace {

constexpr std::size_t kStop = std::string_view::npos;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t skipDigits(std::string_view text, std::size_t pos) {
  while (pos < text.size() && isDigit(text[pos])) ++pos;
  return pos;
}

// The end of the number that starts at pos with "-" or a digit, taken as the
// JSON grammar takes it (so "01" is the number 0 and then the number 1), or
// kStop where the grammar fails.
std::size_t numberEnd(std::string_view text, std::size_t pos) {
  if (text[pos] == '-') ++pos;
  if (pos == text.size() || !isDigit(text[pos])) return kStop;
  pos = text[pos] == '0' ? pos + 1 : skipDigits(text, pos);
  if (pos < text.size() && text[pos] == '.') {
    const std::size_t end = skipDigits(text, pos + 1);
    if (end == pos + 1) return kStop;
    pos = end;
  }
  if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
    ++pos;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
    const std::size_t end = skipDigits(text, pos);
    if (end == pos) return kStop;
    pos = end;
  }
  return pos;
}

// The end of the string whose opening quote is at pos, or kStop when it does
// not close. Whatever the decoder refuses inside it stops the decoder there,
// so only the escaped quote matters here.
std::size_t stringEnd(std::string_view text, std::size_t pos) {
  for (++pos; pos < text.size(); ++pos) {
    if (text[pos] == '\\') {
      ++pos;
    } else if (text[pos] == '"') {
      return pos + 1;
    }
  }
  return kStop;
}

// The end of the token at pos, or kStop where the decoder would stop (an
// unknown character, a broken literal, a NUL byte, which it takes for the end).
std::size_t tokenEnd(std::string_view text, std::size_t pos) {
  const char c = text[pos];
  if (std::string_view(" \t\n\r[]{}:,").find(c) != std::string_view::npos) return pos + 1;
  if (c == '"') return stringEnd(text, pos);
  if (c == '-' || isDigit(c)) return numberEnd(text, pos);
  for (std::string_view literal : {"true", "false", "null"}) {
    if (text.substr(pos, literal.size()) == literal) return pos + literal.size();
  }
  return kStop;
}

bool fitsADouble(std::string_view number) {
  double value = 0;
  return std::from_chars(number.data(), number.data() + number.size(), value).ec !=
         std::errc::result_out_of_range;
}

// A zero as long as the number that reads on no further than it: with its
// sign, and with an exponent when it has one ("1e999x" must not become
// "0.000x", which would take the "e" of "1e999e5"). Numbers out of range are
// never shorter than five characters ("2e308").
std::string zeroLike(std::string_view number) {
  std::string zero = number.front() == '-' ? "-0" : "0";
  zero += number.find_first_of("eE") == std::string_view::npos ? '.' : 'e';
  zero.append(number.size() - zero.size(), '0');
  return zero;
}

// The text as the decoder quotes what it read: bytes below 0x20 as <U+00XX>.
std::string quotedAsDecoded(std::string_view text) {
  std::string quoted;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte > 0x1F) {
      quoted += c;
      continue;
    }
    char escape[9];
    std::snprintf(escape, sizeof escape, "<U+%.4X>", static_cast<unsigned>(byte));
    quoted += escape;
  }
  return quoted;
}

}  // namespace

CompanionJsonNumbers::CompanionJsonNumbers(std::string_view body) : body_(body) {
  std::size_t pos = body.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  while (pos < body.size()) {
    const std::size_t end = tokenEnd(body, pos);
    if (end == kStop) break;
    const char first = body[pos];
    if ((first == '-' || isDigit(first)) && end - pos >= 5 &&
        !fitsADouble(body.substr(pos, end - pos))) {
      rewrites_.emplace_back(pos, end - pos);
    }
    pos = end;
  }
  if (rewrites_.empty()) return;
  rewritten_ = body;
  for (const auto& [offset, length] : rewrites_) {
    rewritten_.replace(offset, length, zeroLike(body.substr(offset, length)));
  }
}

std::string_view CompanionJsonNumbers::text() const {
  return rewrites_.empty() ? body_ : std::string_view(rewritten_);
}

std::string CompanionJsonNumbers::restoreQuote(std::string message, std::size_t byte) const {
  // The decoder quotes from the start of the last string or number it began
  // to the failure; only a rewritten number at that start differs.
  byte = std::min(byte, body_.size());
  const auto last = std::find_if(rewrites_.rbegin(), rewrites_.rend(),
                                 [&](const auto& rewrite) { return rewrite.first < byte; });
  if (last == rewrites_.rend()) return message;
  const std::size_t start = last->first;
  const std::string prefix = "last read: '";
  const std::string shown =
      prefix + quotedAsDecoded(std::string_view(rewritten_).substr(start, byte - start)) + "'";
  const std::size_t at = message.find(shown);
  if (at == std::string::npos) return message;
  return message.replace(at, shown.size(),
                         prefix + quotedAsDecoded(body_.substr(start, byte - start)) + "'");
}

}  // namespace velmo::server
