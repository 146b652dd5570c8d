// Fetching a judge's page by URL over HTTP or HTTPS.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include "velmo/types/result.h"

namespace velmo::import {

/// How a download may go.
struct DownloadSettings {
  /// How long connecting, or waiting for any further byte, may take.
  std::chrono::seconds timeout{15};
  /// How long the whole download, redirects included, may take: a server
  /// that trickles bytes is given up after this, with a text naming the URL.
  std::chrono::seconds deadline{60};
  /// Redirects followed before "Too many redirects".
  long maxRedirects = 10;
  /// The largest page (after decoding gzip and the like) that is accepted.
  std::size_t maxPageBytes = std::size_t{32} << 20;
};

/// The page at the URL as UTF-8 text, or an error text; never throws for a
/// network failure and may run in several threads at once. Only absolute
/// http and https URLs with a host are fetched ("URL not supported" before any
/// connection otherwise, and for a redirect elsewhere its target, ": " and
/// the reason). The request is HTTP/1.1 with exactly the headers Host,
/// "User-Agent: wget", "Accept: */*" and "Connection: Keep-Alive"; redirects
/// are followed, a compressed body is decoded, TLS certificates are checked
/// against the system's store and the host name, and the proxy variables
/// (http_proxy, https_proxy, no_proxy) are honoured. A status other than 200
/// gives the reason phrase (quoted when it is not UTF-8), a body that is not
/// UTF-8 the decoder's error; a refused connection gives the host name; a
/// download that outlasts the deadline "Download of <url> took longer than
/// <N> seconds". Each call has its own deadline.
Result<std::string> downloadPage(std::string_view url, const DownloadSettings& settings);

/// downloadPage with the default settings: the program's downloader.
Result<std::string> downloadPage(std::string_view url);

}  // namespace velmo::import
