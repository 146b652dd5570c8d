/*
 * Checks parseAbsoluteUri in two ways. A table of texts runs through hostOf, which folds the parse
 * result and the optional host into one string, so accepted and refused inputs can share the same
 * rows. A second test reads scheme and path straight from the parsed value and expects the
 * original spelling, with no case folding and no percent-decoding.
 */
#include "velmo/util/uri.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace velmo::util {
namespace {

// "-" for a text that is no absolute URI, "(none)" for one without authority.
std::string hostOf(std::string_view text) {
  std::optional<Uri> uri = parseAbsoluteUri(text);
  if (!uri) return "-";
  return uri->host.value_or("(none)");
}

TEST(UriTest, GivesTheHostOfACompleteAbsoluteUri) {
  struct Case {
    std::string_view text;
    std::string host;
  };
  const Case cases[] = {
      {"https://codeforces.com/problemset/problem/1/A", "codeforces.com"},
      {"http://codeforces.com", "codeforces.com"},
      {"http://codeforces.com/", "codeforces.com"},
      {"ftp://user:pw@codeforces.com:8080/x?q=1&r=%20#frag", "codeforces.com"},
      {"http://CodeForces.COM/", "CodeForces.COM"},
      {"x+y-z.1://h", "h"},
      {"http://127.0.0.1:80/", "127.0.0.1"},
      {"http://[::1]:8080/", "[::1]"},
      {"http://[2001:db8::7]/", "[2001:db8::7]"},
      {"http://[1:2:3:4:5:6:1.2.3.4]/", "[1:2:3:4:5:6:1.2.3.4]"},
      {"http://[v1.x:y]/", "[v1.x:y]"},
      {"http://h:/", "h"},
      {"http:///path", ""},
      {"mailto:someone@example.com", "(none)"},
      {"urn:a:b", "(none)"},
      {"http:", "(none)"},
      // Not one absolute URI.
      {"codeforces.com/problemset", "-"},
      {"//codeforces.com/x", "-"},
      {"", "-"},
      {":x", "-"},
      {"1http://h/", "-"},
      {" http://h/", "-"},
      {"http://h/ ", "-"},
      {"http://h/a b", "-"},
      {"http://h/<x>", "-"},
      {"http://h/%zz", "-"},
      {"http://h/%4", "-"},
      {"http://h:80a/", "-"},
      {"http://a@b@h/", "-"},
      {"http://h#a#b", "-"},
      {"http://[::1/", "-"},
      {"http://[1::2::3]/", "-"},
      {"http://[1:2:3:4:5:6:7:8:9]/", "-"},
      {"http://[12345::]/", "-"},
      {"http://ho st/", "-"},
      {"http://h/\xd0\xb0", "-"},
  };
  for (const Case& c : cases) EXPECT_EQ(hostOf(c.text), c.host) << c.text;
}

TEST(UriTest, KeepsSchemeAndPathAsWritten) {
  std::optional<Uri> uri = parseAbsoluteUri("HTTPS://u@h:1/codejam/contest/%41?q#f");
  // Stops here on a failed parse, because the next lines dereference the optional.
  ASSERT_TRUE(uri);
  EXPECT_EQ(uri->scheme, "HTTPS");
  EXPECT_EQ(uri->path, "/codejam/contest/%41");
  // A query directly after the host leaves the path empty; no "/" is filled in.
  EXPECT_EQ(parseAbsoluteUri("http://h?q")->path, "");
  EXPECT_EQ(parseAbsoluteUri("urn:a:b")->path, "a:b");
}

}  // namespace
}  // namespace velmo::util
