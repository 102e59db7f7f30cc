// Reading a description from an RTSP server: the answer to a DESCRIBE
// request, fetched through libcurl (which also does Basic and Digest
// authentication). The library itself never opens a socket; the tool does
// the fetching and hands the body on as it hands on a file's bytes.
#pragma once

#include "file_input.h"

#include <optional>
#include <string>

namespace CLI {
class App;
}

namespace pxtool {

// The environment variable that may hold "user:password" for a server, so
// that a password stays out of the command line and the shell's history.
constexpr const char kRtspUserVariable[] = "PX_SDP_RTSP_USER";

struct FetchOptions {
  double timeoutSeconds = 10;      // the whole exchange, connection included
  std::optional<std::string> user; // --user "user:password"
};

// Adds --timeout and --user to a command that reads descriptions.
void AddFetchOptions(CLI::App& command, FetchOptions& options);

// The options every later FetchDescription uses (set once, after the
// command line is read).
void SetFetchOptions(const FetchOptions& options);

// Whether an input argument names an RTSP server rather than a file: it
// begins "rtsp://", letter case ignored.
bool IsRtspUrl(const std::string& argument);

// The URL as messages show it: without user name and password.
std::string RedactedUrl(const std::string& url);

// Sends DESCRIBE (Accept: application/sdp) to the URL and returns the body
// of the answer, named by the redacted URL. Credentials come from the URL's
// user part, else --user, else the environment variable above; none is ever
// part of a message. Throws ToolError: kExitUsage for a malformed URL, a
// refused connection, a timeout, an answer other than 200 (401 and 404 named
// as such) and an answer that is not application/sdp; kExitRejected for a
// body larger than kMaxInputBytes.
InputText FetchDescription(const std::string& url);

} // namespace pxtool
