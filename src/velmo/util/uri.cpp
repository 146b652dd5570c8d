#include "velmo/util/uri.h"

#include <cstddef>

namespace velmo::util {
namespace {

bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHexDigit(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool isUnreserved(char c) {
  return isAlpha(c) || isDigit(c) || c == '-' || c == '.' || c == '_' || c == '~';
}
bool isSubDelim(char c) {
  return std::string_view("!$&'()*+,;=").find(c) != std::string_view::npos;
}

// Whether text is a run of characters each either allowed by `allowed` or a
// percent-encoded octet.
template <typename Allowed>
bool isEncodedRun(std::string_view text, Allowed allowed) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%') {
      if (i + 2 >= text.size() || !isHexDigit(text[i + 1]) || !isHexDigit(text[i + 2])) {
        return false;
      }
      i += 2;
    } else if (!allowed(text[i])) {
      return false;
    }
  }
  return true;
}

bool isPchar(char c) { return isUnreserved(c) || isSubDelim(c) || c == ':' || c == '@'; }

bool isPathOrQuery(std::string_view text) {
  return isEncodedRun(text, [](char c) { return isPchar(c) || c == '/' || c == '?'; });
}

bool isPath(std::string_view text) {
  return isEncodedRun(text, [](char c) { return isPchar(c) || c == '/'; });
}

bool isDecOctet(std::string_view text) {
  if (text.empty() || text.size() > 3) return false;
  for (char c : text) {
    if (!isDigit(c)) return false;
  }
  if (text.size() > 1 && text[0] == '0') return false;
  return std::stoi(std::string(text)) <= 255;
}

bool isIpv4(std::string_view text) {
  for (int part = 0; part < 4; ++part) {
    const std::size_t dot = part < 3 ? text.find('.') : text.size();
    if (dot == std::string_view::npos || !isDecOctet(text.substr(0, dot))) return false;
    text.remove_prefix(part < 3 ? dot + 1 : dot);
  }
  return text.empty();
}

bool isH16(std::string_view text) {
  if (text.empty() || text.size() > 4) return false;
  for (char c : text) {
    if (!isHexDigit(c)) return false;
  }
  return true;
}

// IPv6address of RFC 3986: eight 16-bit pieces, the last two of which may be
// an IPv4 address, with at most one "::" standing for one or more zero pieces.
bool isIpv6(std::string_view text) {
  const std::size_t gap = text.find("::");
  if (gap != std::string_view::npos && text.find("::", gap + 1) != std::string_view::npos) {
    return false;
  }
  // Counts the pieces of one side of the gap; the side may end in an IPv4
  // address only when it is the last side.
  auto countPieces = [](std::string_view side, bool last, int& pieces) {
    pieces = 0;
    if (side.empty()) return true;
    std::size_t start = 0;
    for (;;) {
      const std::size_t colon = side.find(':', start);
      const std::string_view piece = side.substr(
          start, colon == std::string_view::npos ? std::string_view::npos : colon - start);
      if (colon == std::string_view::npos) {
        if (last && isIpv4(piece)) {
          pieces += 2;
          return true;
        }
        if (!isH16(piece)) return false;
        ++pieces;
        return true;
      }
      if (!isH16(piece)) return false;
      ++pieces;
      start = colon + 1;
    }
  };
  int before = 0;
  int after = 0;
  if (gap == std::string_view::npos) return countPieces(text, true, before) && before == 8;
  return countPieces(text.substr(0, gap), false, before) &&
         countPieces(text.substr(gap + 2), true, after) && before + after <= 7;
}

bool isIpFuture(std::string_view text) {
  // "v" 1*HEXDIG "." 1*( unreserved / sub-delims / ":" )
  if (text.size() < 4 || (text[0] != 'v' && text[0] != 'V')) return false;
  std::size_t i = 1;
  while (i < text.size() && isHexDigit(text[i])) ++i;
  if (i == 1 || i >= text.size() || text[i] != '.' || i + 1 == text.size()) return false;
  for (++i; i < text.size(); ++i) {
    if (!isUnreserved(text[i]) && !isSubDelim(text[i]) && text[i] != ':') return false;
  }
  return true;
}

bool isHost(std::string_view host) {
  if (!host.empty() && host.front() == '[') {
    if (host.size() < 2 || host.back() != ']') return false;
    const std::string_view literal = host.substr(1, host.size() - 2);
    return isIpv6(literal) || isIpFuture(literal);
  }
  // A registered name; an IPv4 address is one too as far as the characters go.
  return isEncodedRun(host, [](char c) { return isUnreserved(c) || isSubDelim(c); });
}

// authority = [ userinfo "@" ] host [ ":" port ]; gives the host.
std::optional<std::string> parseAuthority(std::string_view authority) {
  const std::size_t at = authority.find('@');
  if (at != std::string_view::npos) {
    const std::string_view userInfo = authority.substr(0, at);
    if (!isEncodedRun(userInfo,
                      [](char c) { return isUnreserved(c) || isSubDelim(c) || c == ':'; })) {
      return std::nullopt;
    }
    authority.remove_prefix(at + 1);
  }
  std::string_view host = authority;
  std::string_view port;
  const std::size_t bracket = authority.rfind(']');
  const std::size_t colon = authority.rfind(':');
  if (colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket)) {
    host = authority.substr(0, colon);
    port = authority.substr(colon + 1);
  }
  for (char c : port) {
    if (!isDigit(c)) return std::nullopt;
  }
  if (!isHost(host)) return std::nullopt;
  return std::string(host);
}

}  // namespace

std::optional<Uri> parseAbsoluteUri(std::string_view text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos || colon == 0 || !isAlpha(text[0])) return std::nullopt;
  Uri uri;
  uri.scheme = std::string(text.substr(0, colon));
  for (char c : uri.scheme) {
    if (!isAlpha(c) && !isDigit(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
  }
  std::string_view rest = text.substr(colon + 1);

  const std::size_t hash = rest.find('#');
  if (hash != std::string_view::npos) {
    if (!isPathOrQuery(rest.substr(hash + 1))) return std::nullopt;
    rest = rest.substr(0, hash);
  }
  const std::size_t question = rest.find('?');
  if (question != std::string_view::npos) {
    if (!isPathOrQuery(rest.substr(question + 1))) return std::nullopt;
    rest = rest.substr(0, question);
  }

  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    const std::size_t slash = rest.find('/');
    std::optional<std::string> host = parseAuthority(rest.substr(0, slash));
    if (!host) return std::nullopt;
    uri.host = std::move(host);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
  }
  // What is left is path-abempty after an authority; without one it is
  // path-absolute, path-rootless or empty, which "//" cannot begin (handled
  // above), so one check of the characters serves every form.
  if (!isPath(rest)) return std::nullopt;
  uri.path = std::string(rest);
  return uri;
}

}  // namespace velmo::util
