#include "velmo/import/page_download.h"

#include <curl/curl.h>

#include <chrono>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>

#include "velmo/util/http_status_line.h"
#include "velmo/util/uri.h"
#include "velmo/util/utf8_decoder.h"

namespace velmo::import {
namespace {

struct EasyDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct UrlDeleter {
  void operator()(CURLU* handle) const { curl_url_cleanup(handle); }
};
struct ListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct TextDeleter {
  void operator()(char* text) const { curl_free(text); }
};
using Easy = std::unique_ptr<CURL, EasyDeleter>;
using Url = std::unique_ptr<CURLU, UrlDeleter>;
using HeaderList = std::unique_ptr<curl_slist, ListDeleter>;
using CurlText = std::unique_ptr<char, TextDeleter>;

// libcurl's global state must exist before the first handle, once, even when
// the first downloads start together on several threads.
void initializeCurl() {
  static const CURLcode status = curl_global_init(CURL_GLOBAL_DEFAULT);
  if (status != CURLE_OK) {
    throw std::runtime_error(std::string("libcurl: ") + curl_easy_strerror(status));
  }
}

// The request headers, and no others. An empty value removes a header
// libcurl would add on its own: no Accept-Encoding is sent (a compressed
// body that comes anyway is still decoded) and no Proxy-Connection.
HeaderList requestHeaders() {
  HeaderList list;
  for (const char* header : {"User-Agent: wget", "Accept: */*",
                             "Accept-Encoding:", "Connection: Keep-Alive", "Proxy-Connection:"}) {
    curl_slist* longer = curl_slist_append(list.get(), header);
    if (!longer) throw std::bad_alloc();
    list.release();
    list.reset(longer);
  }
  return list;
}

std::optional<std::string> urlPart(CURLU* url, CURLUPart part) {
  char* text = nullptr;
  if (curl_url_get(url, part, &text, 0) != CURLUE_OK) return std::nullopt;
  CurlText owned(text);
  return std::string(owned.get());
}

// The URL when it is an absolute http or https URL with a host. libcurl's
// own parser is lenient ("http:///x" names the host "x"), so the text must
// also be one absolute URI with a host by the standard grammar.
Url parseUrl(std::string_view text) {
  const std::optional<util::Uri> uri = util::parseAbsoluteUri(text);
  if (!uri || !uri->host || uri->host->empty()) return nullptr;
  Url url(curl_url());
  if (!url) throw std::bad_alloc();
  if (curl_url_set(url.get(), CURLUPART_URL, std::string(text).c_str(), 0) != CURLUE_OK)
    return nullptr;
  const std::optional<std::string> scheme = urlPart(url.get(), CURLUPART_SCHEME);
  const std::optional<std::string> host = urlPart(url.get(), CURLUPART_HOST);
  if (!scheme || (*scheme != "http" && *scheme != "https") || !host || host->empty())
    return nullptr;
  return url;
}

std::string describeSize(std::size_t bytes) {
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  if (bytes >= kMiB && bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
  return std::to_string(bytes) + " bytes";
}

// What the callbacks collect during one exchange.
struct Exchange {
  Exchange(std::string_view requested, const DownloadSettings& settings)
      : url(requested),
        deadline(std::chrono::steady_clock::now() + settings.deadline),
        maxPageBytes(settings.maxPageBytes) {}

  std::string url;
  std::chrono::steady_clock::time_point deadline;
  std::size_t maxPageBytes;
  std::string body;
  // The reason phrase of the last status line: redirects and interim
  // responses come first, the final response last.
  std::string reason;
  bool tooLarge = false;
  bool pastDeadline = false;
  std::exception_ptr failure;
};

// libcurl asks often while bytes come and about once a second otherwise; a
// server that sends nothing at all meets the no-byte guard first.
int checkDeadline(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  Exchange& exchange = *static_cast<Exchange*>(user);
  exchange.pastDeadline = std::chrono::steady_clock::now() >= exchange.deadline;
  return exchange.pastDeadline ? 1 : 0;
}

std::size_t takeBody(char* data, std::size_t, std::size_t size, void* user) {
  Exchange& exchange = *static_cast<Exchange*>(user);
  if (size > exchange.maxPageBytes - exchange.body.size()) {
    exchange.tooLarge = true;
    return 0;
  }
  // No exception may cross libcurl's C frames.
  try {
    exchange.body.append(data, size);
  } catch (...) {
    exchange.failure = std::current_exception();
    return 0;
  }
  return size;
}

std::size_t takeHeader(char* data, std::size_t, std::size_t size, void* user) {
  Exchange& exchange = *static_cast<Exchange*>(user);
  try {
    if (std::optional<std::string_view> phrase = util::reasonPhrase({data, size})) {
      exchange.reason = *phrase;
    }
  } catch (...) {
    exchange.failure = std::current_exception();
    return 0;
  }
  return size;
}

// The URL the exchange had reached when it failed (a redirect's target).
std::string effectiveUrl(CURL* handle) {
  char* url = nullptr;
  curl_easy_getinfo(handle, CURLINFO_EFFECTIVE_URL, &url);
  return url ? url : "";
}

std::string hostOf(const std::string& text) {
  Url url(curl_url());
  if (!url) throw std::bad_alloc();
  if (curl_url_set(url.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) return text;
  return urlPart(url.get(), CURLUPART_HOST).value_or(text);
}

std::string describeFailure(CURL* handle, CURLcode code, const Exchange& exchange,
                            const char* errorBuffer, const DownloadSettings& settings) {
  if (exchange.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
    return "Page is larger than " + describeSize(settings.maxPageBytes);
  }
  if (exchange.pastDeadline) {
    return "Download of " + exchange.url + " took longer than " +
           std::to_string(settings.deadline.count()) + " seconds";
  }
  std::string description = errorBuffer[0] ? errorBuffer : curl_easy_strerror(code);
  while (description.ends_with('\n')) description.pop_back();
  switch (code) {
    case CURLE_TOO_MANY_REDIRECTS:
      return "Too many redirects";
    case CURLE_URL_MALFORMAT:
      // The first URL was checked before the request: this is a redirect's.
      return "Unparseable redirect";
    case CURLE_UNSUPPORTED_PROTOCOL:
      return effectiveUrl(handle) + ": " + description;
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
      return hostOf(effectiveUrl(handle));
    default:
      return description;
  }
}

}  // namespace

Result<std::string> downloadPage(std::string_view text, const DownloadSettings& settings) {
  initializeCurl();
  Url url = parseUrl(text);
  if (!url) return unexpected(std::string("URL not supported"));

  const HeaderList headers = requestHeaders();
  Exchange exchange(text, settings);
  char errorBuffer[CURL_ERROR_SIZE] = {};
  // Declared last, so it ends before everything it points to.
  Easy easy(curl_easy_init());
  if (!easy) throw std::bad_alloc();
  CURL* handle = easy.get();

  curl_easy_setopt(handle, CURLOPT_CURLU, url.get());
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(handle, CURLOPT_MAXREDIRS, settings.maxRedirects);
  curl_easy_setopt(handle, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
  // Every encoding libcurl can decode, without asking for any (see requestHeaders).
  curl_easy_setopt(handle, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(handle, CURLOPT_PROXY_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(handle, CURLOPT_PROXY_SSL_VERIFYHOST, 2L);
  // Cookies live for this exchange only: some judges set one and redirect.
  curl_easy_setopt(handle, CURLOPT_COOKIEFILE, "");
  // Downloads run on several threads; no signal may be used for time-outs.
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  const long seconds = static_cast<long>(settings.timeout.count());
  curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, seconds);
  // A server that sends nothing for the whole time-out has stalled.
  curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, seconds);
  // One that trickles bytes would otherwise be waited for without end.
  curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, checkDeadline);
  curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &exchange);
  curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE,
                   static_cast<curl_off_t>(settings.maxPageBytes));
  curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorBuffer);
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, takeBody);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &exchange);
  curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, takeHeader);
  curl_easy_setopt(handle, CURLOPT_HEADERDATA, &exchange);

  const CURLcode code = curl_easy_perform(handle);
  if (exchange.failure) std::rethrow_exception(exchange.failure);
  if (code != CURLE_OK) {
    return unexpected(describeFailure(handle, code, exchange, errorBuffer, settings));
  }
  long status = 0;
  curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
  if (status != 200) return unexpected(util::decodeUtf8OrShow(exchange.reason));
  return util::decodeUtf8Safe(exchange.body);
}

Result<std::string> downloadPage(std::string_view url) {
  static const DownloadSettings settings;
  return downloadPage(url, settings);
}

}  // namespace velmo::import
