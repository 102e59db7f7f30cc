/*
 * Fetches a stream description with one RTSP DESCRIBE and accepts the answer only as a 200 of type
 * application/sdp. FetchDescription splits the URL into a form without user part and its
 * credentials, then lets libcurl fill a Body through AppendBody. Size limit, transfer result,
 * status and media type are tested in that order, and each failure becomes a ToolError naming the
 * stripped URL. Timeout and --user come from g_options, which has its defaults until
 * SetFetchOptions is called.
 */
#include "rtsp_fetch.h"

#include "tool_error.h"

#include <CLI/CLI.hpp>
#include <curl/curl.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <strings.h>

namespace pxtool {
namespace {

// A copy of the caller's options: a change to the caller's struct after SetFetchOptions has no
// effect on a fetch.
FetchOptions g_options;

// Each libcurl type has its own release function, and the overload is picked by the pointer's
// type.
struct CurlDeleter {
  void operator()(CURL* h) const { curl_easy_cleanup(h); }
  void operator()(CURLU* u) const { curl_url_cleanup(u); }
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
  void operator()(char* s) const { curl_free(s); }
};
template <typename T> using CurlPtr = std::unique_ptr<T, CurlDeleter>;

// A URL part, or none when the URL has not got it.
std::optional<std::string> UrlPart(CURLU* url, CURLUPart part, unsigned flags = 0) {
  char* raw = nullptr;
  if (curl_url_get(url, part, &raw, flags) != CURLUE_OK || !raw) return std::nullopt;
  // libcurl allocated the text, so it is owned before the copy is made: it is freed even if the
  // copy throws.
  CurlPtr<char> text(raw);
  return std::string(text.get());
}

// The URL without its user part, cut by hand for a text libcurl could not
// parse (the message must not show a password even then).
std::string CutUserPart(const std::string& url) {
  size_t start = url.find("://");
  start = start == std::string::npos ? 0 : start + 3;
  size_t end = url.find_first_of("/?#", start);
  size_t at = url.rfind('@', end == std::string::npos ? url.size() : end);
  if (at == std::string::npos || at < start) return url;
  return url.substr(0, start) + url.substr(at + 1);
}

struct ParsedUrl {
  std::string clean; // the URL without user part, as it is sent and shown
  std::optional<std::string> user;
  std::optional<std::string> password;
};

ParsedUrl ParseUrl(const std::string& url) {
  CurlPtr<CURLU> handle(curl_url());
  if (!handle) throw std::bad_alloc();
  // Without flags libcurl guesses no scheme, so a text such as cam/live is refused here.
  CURLUcode rc = curl_url_set(handle.get(), CURLUPART_URL, url.c_str(), 0);
  if (rc != CURLUE_OK) {
    throw ToolError(kExitUsage,
                    CutUserPart(url) + ": not a valid URL (" + curl_url_strerror(rc) + ")");
  }
  ParsedUrl parsed;
  // Both parts are read before they are cleared below. Decoding turns p%40w into p@w, the plain
  // form that CURLOPT_PASSWORD takes.
  parsed.user = UrlPart(handle.get(), CURLUPART_USER, CURLU_URLDECODE);
  parsed.password = UrlPart(handle.get(), CURLUPART_PASSWORD, CURLU_URLDECODE);
  // A null value removes the part from the handle, so the URL read back next is built without it.
  curl_url_set(handle.get(), CURLUPART_USER, nullptr, 0);
  curl_url_set(handle.get(), CURLUPART_PASSWORD, nullptr, 0);
  std::optional<std::string> clean = UrlPart(handle.get(), CURLUPART_URL);
  if (!clean) throw ToolError(kExitUsage, CutUserPart(url) + ": not a valid URL");
  parsed.clean = *clean;
  return parsed;
}

struct Credentials {
  std::string user;
  std::string password;
  const char* source = nullptr; // where they came from, for the 401 message
};

// "user:password" (the password may hold ':'; without one it is empty).
Credentials SplitUser(const std::string& text, const char* source) {
  Credentials c;
  size_t colon = text.find(':');
  // Without a colon, find gives npos and substr takes the whole text as the user name.
  c.user = text.substr(0, colon);
  if (colon != std::string::npos) c.password = text.substr(colon + 1);
  c.source = source;
  return c;
}

// The first source found is used whole, never mixed with another: a URL with a user name alone
// gets an empty password even if --user holds one. An empty environment variable counts as not
// set.
std::optional<Credentials> CredentialsFor(const ParsedUrl& url) {
  if (url.user) {
    Credentials c;
    c.user = *url.user;
    c.password = url.password.value_or("");
    c.source = "the URL's";
    return c;
  }
  if (g_options.user) return SplitUser(*g_options.user, "--user's");
  if (const char* env = std::getenv(kRtspUserVariable)) {
    if (*env) return SplitUser(env, "PX_SDP_RTSP_USER's");
  }
  return std::nullopt;
}

struct Body {
  std::string bytes;
  // Tells FetchDescription that the transfer was ended by AppendBody and not by the network.
  bool tooLarge = false;
};

size_t AppendBody(char* data, size_t size, size_t count, void* user) {
  Body& body = *static_cast<Body*>(user);
  size_t n = size * count;
  // Tested before appending, so bytes never grows past kMaxInputBytes; a body of exactly that size
  // is still taken.
  if (body.bytes.size() + n > kMaxInputBytes) {
    body.tooLarge = true;
    return 0; // ends the transfer
  }
  body.bytes.append(data, n);
  return n;
}

// The media type of a Content-Type value, without parameters and blanks.
bool IsSdpType(const char* contentType) {
  if (!contentType) return false;
  std::string type(contentType);
  type = type.substr(0, type.find(';'));
  size_t first = type.find_first_not_of(" \t");
  size_t last = type.find_last_not_of(" \t");
  // A value of blanks alone has no type, and substr would throw if given npos as its start.
  if (first == std::string::npos) return false;
  type = type.substr(first, last - first + 1);
  return strcasecmp(type.c_str(), "application/sdp") == 0;
}

// %g drops trailing zeros, so messages say 10 or 2.5 and not 10.000000.
std::string Seconds(double seconds) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", seconds);
  return buf;
}

[[noreturn]] void ThrowTransferError(const std::string& name, CURLcode rc, const char* detail) {
  // libcurl may leave the error buffer empty; the general text for the code then stands in.
  std::string why = detail && *detail ? detail : curl_easy_strerror(rc);
  switch (rc) {
  case CURLE_COULDNT_CONNECT:
    throw ToolError(kExitUsage, name + ": cannot connect: " + why);
  case CURLE_OPERATION_TIMEDOUT:
    throw ToolError(kExitUsage, name + ": no answer within " + Seconds(g_options.timeoutSeconds) +
                                    " s (--timeout): " + why);
  case CURLE_COULDNT_RESOLVE_HOST:
    throw ToolError(kExitUsage, name + ": cannot resolve the host: " + why);
  case CURLE_UNSUPPORTED_PROTOCOL:
    throw ToolError(kExitUsage, name + ": this libcurl cannot speak RTSP: " + why);
  default:
    throw ToolError(kExitUsage, name + ": DESCRIBE failed: " + why);
  }
}

} // namespace

// CLI11 keeps references to the fields and fills them when it parses, so options must outlive the
// parse. A timeout of 0 is refused, as libcurl would take it as no limit at all.
void AddFetchOptions(CLI::App& command, FetchOptions& options) {
  command
      .add_option("--timeout", options.timeoutSeconds,
                  "For an rtsp:// input: give up after SECONDS (default 10)")
      ->type_name("SECONDS")
      ->check(CLI::PositiveNumber);
  command
      .add_option("--user", options.user,
                  std::string("For an rtsp:// input: USER:PASSWORD for Basic or Digest "
                              "authentication, unless the URL has them (also from ") +
                      kRtspUserVariable + ", which keeps them off the command line)")
      ->type_name("USER:PASSWORD");
}

void SetFetchOptions(const FetchOptions& options) { g_options = options; }

bool IsRtspUrl(const std::string& argument) {
  return argument.size() >= 7 && strncasecmp(argument.c_str(), "rtsp://", 7) == 0;
}

std::string RedactedUrl(const std::string& url) {
  try {
    return ParseUrl(url).clean;
  } catch (const ToolError&) {
    return CutUserPart(url);
  }
}

InputText FetchDescription(const std::string& url) {
  // Runs once per process, at the first fetch. The result is kept, so after a failure each later
  // call throws too.
  static const bool initialized = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  if (!initialized) throw ToolError(kExitUsage, "libcurl could not be initialized");
  ParsedUrl parsed = ParseUrl(url);
  InputText input;
  input.name = parsed.clean;
  std::optional<Credentials> credentials = CredentialsFor(parsed);

  CurlPtr<CURL> h(curl_easy_init());
  // libcurl does not copy this list, so it has to live until the transfer is over.
  CurlPtr<curl_slist> headers(curl_slist_append(nullptr, "Accept: application/sdp"));
  if (!h || !headers) throw std::bad_alloc();
  char error[CURL_ERROR_SIZE] = {};
  Body body;
  // Rounded up, so that a tiny timeout stays a limit: 0.0004 s is 0.4 ms and becomes 1, where
  // cutting it would give 0, which means no limit.
  const long timeoutMs = static_cast<long>(std::ceil(g_options.timeoutSeconds * 1000));
  curl_easy_setopt(h.get(), CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(h.get(), CURLOPT_URL, parsed.clean.c_str());
  curl_easy_setopt(h.get(), CURLOPT_PROTOCOLS_STR, "rtsp");
  // The URL above says where to connect; this one goes into the request line, where libcurl would
  // otherwise send "*".
  curl_easy_setopt(h.get(), CURLOPT_RTSP_STREAM_URI, parsed.clean.c_str());
  curl_easy_setopt(h.get(), CURLOPT_RTSP_REQUEST, static_cast<long>(CURL_RTSPREQ_DESCRIBE));
  curl_easy_setopt(h.get(), CURLOPT_RTSPHEADER, headers.get());
  curl_easy_setopt(h.get(), CURLOPT_USERAGENT, "px-sdp/" PX_SDP_TOOL_VERSION);
  curl_easy_setopt(h.get(), CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h.get(), CURLOPT_TIMEOUT_MS, timeoutMs);
  curl_easy_setopt(h.get(), CURLOPT_WRITEFUNCTION, AppendBody);
  curl_easy_setopt(h.get(), CURLOPT_WRITEDATA, &body);
  if (credentials) {
    // Both schemes allowed: libcurl asks first without credentials and
    // answers the server's challenge with the scheme it offers.
    curl_easy_setopt(h.get(), CURLOPT_HTTPAUTH, CURLAUTH_BASIC | CURLAUTH_DIGEST);
    curl_easy_setopt(h.get(), CURLOPT_USERNAME, credentials->user.c_str());
    curl_easy_setopt(h.get(), CURLOPT_PASSWORD, credentials->password.c_str());
  }

  CURLcode rc = curl_easy_perform(h.get());
  // Comes before the test of rc: the stop by AppendBody also makes the transfer fail, and would be
  // reported as a general DESCRIBE failure.
  if (body.tooLarge) {
    throw ToolError(kExitRejected, input.name + ": the answer is larger than " +
                                       std::to_string(kMaxInputBytes) +
                                       " bytes, the most the library takes in one description");
  }
  if (rc != CURLE_OK) ThrowTransferError(input.name, rc, error);

  // A refusal by the server is still a finished transfer for libcurl, so the status has to be
  // tested apart from rc.
  long status = 0;
  curl_easy_getinfo(h.get(), CURLINFO_RESPONSE_CODE, &status);
  if (status == 401) {
    throw ToolError(kExitUsage,
                    input.name + ": 401 Unauthorized: " +
                        (credentials ? std::string("the server refused ") + credentials->source +
                                           " user name and password"
                                     : std::string("the server asks for a user name and password "
                                                   "(in the URL, --user or ") +
                                           kRtspUserVariable + ")"));
  }
  if (status == 404) {
    throw ToolError(kExitUsage, input.name + ": 404 Not Found: the server has no stream there");
  }
  if (status != 200) {
    throw ToolError(kExitUsage, input.name + ": the server answered DESCRIBE with status " +
                                    std::to_string(status));
  }
  // The text belongs to the curl handle and is valid only while h lives; the message below makes
  // its own copy.
  const char* contentType = nullptr;
  curl_easy_getinfo(h.get(), CURLINFO_CONTENT_TYPE, &contentType);
  if (!IsSdpType(contentType)) {
    throw ToolError(kExitUsage, input.name + ": the answer is " +
                                    (contentType ? std::string(contentType)
                                                 : std::string("without a Content-Type")) +
                                    ", not application/sdp");
  }
  input.bytes = std::move(body.bytes);
  return input;
}

} // namespace pxtool
