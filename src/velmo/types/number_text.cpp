/*
 * Splits the text of a number into sign, kind and digit runs without computing its value.
 * scanNumber handles the surroundings (white space, parentheses, minus) and scanToken the number
 * itself, both moving one shared Scanner forward. Nothing is copied: the digit runs are views into
 * the caller's text, which must outlive the result.
 */
#include "velmo/types/number_text.h"

#include "velmo/types/unicode.h"

namespace velmo::types::detail {
namespace {

bool isDecimalDigit(char c) { return c >= '0' && c <= '9'; }
bool isOctalDigit(char c) { return c >= '0' && c <= '7'; }
bool isHexDigit(char c) {
  return isDecimalDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// A cursor over the text. The take functions advance only on a match, so alternatives can be tried
// in turn from the same place, and pos_ never passes the end.
class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {}

  bool atEnd() const { return pos_ == text_.size(); }

  void skipWhiteSpace() {
    while (pos_ < text_.size()) {
      const DecodedChar c = decodeUtf8At(text_, pos_);
      if (!c.valid || !isWhiteSpace(c.codePoint)) return;
      pos_ += c.length;
    }
  }

  bool take(char c) {
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }

  bool takeWord(std::string_view word) {
    if (text_.substr(pos_).starts_with(word)) {
      pos_ += word.size();
      return true;
    }
    return false;
  }

  // A prefix such as "0x" counts only when a digit of its base follows it.
  bool takePrefix(char lower, char upper, bool (*isDigit)(char)) {
    if (pos_ + 2 < text_.size() && text_[pos_] == '0' &&
        (text_[pos_ + 1] == lower || text_[pos_ + 1] == upper) && isDigit(text_[pos_ + 2])) {
      pos_ += 2;
      return true;
    }
    return false;
  }

  std::string_view takeDigits(bool (*isDigit)(char)) {
    const std::size_t start = pos_;
    while (pos_ < text_.size() && isDigit(text_[pos_])) ++pos_;
    return text_.substr(start, pos_ - start);
  }

  // Past the end this gives '\0', which is neither a digit nor a sign, so lookahead needs no
  // bounds check.
  char peek(std::size_t ahead = 0) const {
    return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0';
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

bool scanToken(Scanner& scanner, bool allowFloat, NumberText& number) {
  if (allowFloat && scanner.takeWord("Infinity")) {
    number.kind = NumberKind::Infinity;
    return true;
  }
  if (allowFloat && scanner.takeWord("NaN")) {
    number.kind = NumberKind::NaN;
    return true;
  }
  // Prefixes are tried before plain digits, or "0x1F" would stop after "0". A bare "0x" does fall
  // through to that "0", and the leftover "x" makes scanNumber refuse the text.
  if (scanner.takePrefix('x', 'X', isHexDigit)) {
    number.kind = NumberKind::Hexadecimal;
    number.digits = scanner.takeDigits(isHexDigit);
    return true;
  }
  if (scanner.takePrefix('o', 'O', isOctalDigit)) {
    number.kind = NumberKind::Octal;
    number.digits = scanner.takeDigits(isOctalDigit);
    return true;
  }
  number.kind = NumberKind::Decimal;
  number.digits = scanner.takeDigits(isDecimalDigit);
  if (number.digits.empty()) return false;
  if (!allowFloat) return true;
  // The point is taken only with a digit after it, so "1." leaves the point behind and is refused
  // as a whole.
  if (scanner.peek() == '.' && isDecimalDigit(scanner.peek(1))) {
    scanner.take('.');
    number.kind = NumberKind::DecimalFraction;
    number.fraction = scanner.takeDigits(isDecimalDigit);
  }
  const char e = scanner.peek();
  if (e == 'e' || e == 'E') {
    const char sign = scanner.peek(1);
    const bool hasSign = sign == '+' || sign == '-';
    // Looks past an optional sign before taking anything. "2.5e-3" ends with digits "2", fraction
    // "5", exponent "3" and negativeExponent set.
    if (isDecimalDigit(scanner.peek(hasSign ? 2 : 1))) {
      scanner.take(e);
      if (hasSign) scanner.take(sign);
      number.kind = NumberKind::DecimalFraction;
      number.negativeExponent = sign == '-';
      number.exponent = scanner.takeDigits(isDecimalDigit);
    }
  }
  return true;
}

}  // namespace

std::optional<NumberText> scanNumber(std::string_view text, bool allowFloat) {
  Scanner scanner(text);
  NumberText number;
  scanner.skipWhiteSpace();
  int openParentheses = 0;
  while (scanner.take('(')) {
    ++openParentheses;
    scanner.skipWhiteSpace();
  }
  // The minus is accepted only inside the parentheses: "(-5)" is a number, "-(5)" is not.
  if (scanner.take('-')) {
    number.negative = true;
    scanner.skipWhiteSpace();
  }
  if (!scanToken(scanner, allowFloat, number)) return std::nullopt;
  scanner.skipWhiteSpace();
  for (int i = 0; i < openParentheses; ++i) {
    if (!scanner.take(')')) return std::nullopt;
    scanner.skipWhiteSpace();
  }
  if (!scanner.atEnd()) return std::nullopt;
  return number;
}

}  // namespace velmo::types::detail
