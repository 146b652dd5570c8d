/*
 * Checks which Origin and Host header fields of a request lead to a refusal, and the exact message
 * given for it. One table tries single fields, with an empty expected message standing for a
 * served request. A second test passes whole field lists and shows that they are gone through in
 * order up to the first refusal.
 */
#include "velmo/server/request_origin.h"

#include <gtest/gtest.h>

#include <string>

namespace velmo::server {
namespace {

TEST(RequestOriginTest, ExtensionsAndLoopbackAreServedWebPagesAndOtherHostsRefused) {
  struct Case {
    std::string name;
    std::string value;
    std::string refusal;  // empty: served
  };
  const std::string page = " (a web page, not a browser extension)";
  const std::string host = " (not this machine)";
  // An Origin passes by its extension scheme, in upper or lower case, but needs something after
  // the slashes. A Host must match a loopback name as a whole, so a longer name that merely starts
  // with one is refused; a port is optional, but after a colon it must be digits. Other fields,
  // Referer among them, are not judged. Control bytes in a refused value appear in the message as
  // text such as \x1b.
  const Case cases[] = {
      // What the browsers add to an extension's own requests.
      {"Origin", "chrome-extension://mkbgemhgnhmdlcfkbpmgjabjfkokddbd", ""},
      {"Origin", "moz-extension://3b2c8f9e-1d2a-4c5b-9e8f-0a1b2c3d4e5f", ""},
      {"origin", "safari-web-extension://ABCDEF", ""},
      {"ORIGIN", "Chrome-Extension://x", ""},
      {"Host", "localhost:8080", ""},
      {"Host", "LocalHost", ""},
      {"host", "127.0.0.1:4243", ""},
      {"Host", "127.0.0.1", ""},
      {"Host", "[::1]", ""},
      {"Host", "[::1]:8080", ""},
      {"Content-Type", "text/plain", ""},
      {"Referer", "https://evil.example/", ""},
      // What a page's fetch carries, and a rebinding page's host names.
      {"Origin", "https://evil.example",
       "Refused a request with Origin: https://evil.example" + page},
      {"Origin", "http://localhost:3000",
       "Refused a request with Origin: http://localhost:3000" + page},
      {"Origin", "null", "Refused a request with Origin: null" + page},
      {"Origin", "", "Refused a request with Origin: " + page},
      {"Origin", "chrome-extension://",
       "Refused a request with Origin: chrome-extension://" + page},
      {"Origin", "file://", "Refused a request with Origin: file://" + page},
      {"Host", "evil.example:8080", "Refused a request with Host: evil.example:8080" + host},
      {"Host", "localhost.evil.example",
       "Refused a request with Host: localhost.evil.example" + host},
      {"Host", "127.0.0.1.nip.io:8080",
       "Refused a request with Host: 127.0.0.1.nip.io:8080" + host},
      {"Host", "localhost:", "Refused a request with Host: localhost:" + host},
      {"Host", "localhost:80x", "Refused a request with Host: localhost:80x" + host},
      {"Host", "[::2]", "Refused a request with Host: [::2]" + host},
      {"Host", "", "Refused a request with Host: " + host},
      {"Origin", "https://x\x1b]0;owned\x07",
       "Refused a request with Origin: https://x\\x1b]0;owned\\x07" + page},
  };
  for (const Case& c : cases) {
    // A served field gives no value and becomes "", which no refusal can equal, since each
    // expected message starts with "Refused".
    EXPECT_EQ(refusalOfHeaderField(c.name, c.value).value_or(""), c.refusal)
        << c.name << ": " << c.value;
  }
}

TEST(RequestOriginTest, TheFirstRefusingFieldWins) {
  EXPECT_FALSE(refusalOfHeaderFields({}));
  EXPECT_FALSE(refusalOfHeaderFields({{"Host", "localhost:8080"},
                                      {"Origin", "moz-extension://id"},
                                      {"Content-Type", "application/json"}}));
  // The accepted Host and the first Origin must not end the search. The null Origin is refused
  // before the foreign Host is reached, so the message names the Origin.
  EXPECT_EQ(refusalOfHeaderFields({{"Host", "localhost"},
                                   {"Origin", "chrome-extension://id"},
                                   {"Origin", "null"},
                                   {"Host", "evil.example"}})
                .value_or(""),
            "Refused a request with Origin: null (a web page, not a browser extension)");
}

}  // namespace
}  // namespace velmo::server
