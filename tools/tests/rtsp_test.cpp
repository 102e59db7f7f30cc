// px-sdp reading rtsp:// inputs. The failures a camera's user meets (nothing
// listening, no answer, an answer that is not a description) are played by
// sockets of this test on the loopback interface; the real exchange, with and
// without Digest authentication, by GStreamer's RTSP server serving H.264
// from x264enc and A-law audio, built in where its packages were found.
#include "tool_runner.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#ifdef PX_HAVE_GST_RTSP_SERVER
#include <gst/gst.h>
#include <gst/rtsp-server/rtsp-server.h>
#endif

namespace {

using pxtooltest::RunTool;
using pxtooltest::ToolRun;

// A TCP socket listening on 127.0.0.1 at a port the system picks.
class Listener {
public:
  // Opens, binds and listens, then reads back the port the kernel chose. A constructor has no
  // return value to report through, so a failing step is recorded as a test failure and the object
  // lives on with port 0.
  Listener() {
    m_fd = socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed address leaves sin_port at 0, which asks the kernel for a free port, so runs side
    // by side do not compete for one number.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    // The steps depend on each other in this order, and the chain stops at the first that fails,
    // so errno below belongs to that step. getsockname overwrites addr, which until then still
    // holds port 0.
    if (m_fd < 0 || bind(m_fd, reinterpret_cast<sockaddr*>(&addr), len) != 0 ||
        listen(m_fd, 4) != 0 || getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
      ADD_FAILURE() << "cannot listen on 127.0.0.1: " << std::strerror(errno);
    }
    m_port = ntohs(addr.sin_port);
  }
  ~Listener() { Close(); }
  // May be called more than once: the -1 keeps the destructor from closing a descriptor number
  // that the process may have given to something else since. m_port stays, so Url works after
  // closing.
  void Close() {
    if (m_fd >= 0) close(m_fd);
    m_fd = -1;
  }
  int Fd() const { return m_fd; }
  // userPart goes in as it stands, so it has to bring its own "@" at the end, or be empty.
  std::string Url(const std::string& userPart, const std::string& path) const {
    return "rtsp://" + userPart + "127.0.0.1:" + std::to_string(m_port) + path;
  }

private:
  int m_fd = -1;
  int m_port = 0;
};

// Answers one request on a listener with a fixed status line, content type
// and body, and keeps the request it read.
class CannedServer {
public:
  // The listener is listening before the thread starts, so a client may connect as soon as the
  // constructor returns: the kernel queues it until Serve reaches accept. The lambda copies the
  // strings because the constructor's parameters are gone while the thread still needs them.
  CannedServer(std::string status, std::string contentType, std::string body)
      : m_thread([this, status, contentType, body] { Serve(status, contentType, body); }) {}
  ~CannedServer() {
    m_listener.Close();
    // Serve uses the other members, so the thread has to end before they are destroyed; destroying
    // a std::thread that is still joinable would also terminate the program.
    m_thread.join();
  }
  std::string Url(const std::string& userPart = "") const {
    return m_listener.Url(userPart, "/stream");
  }
  std::string Request() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_request;
  }

private:
  // Serves a single connection and a single request, then returns; a test that needs a second
  // answer needs a second server.
  void Serve(const std::string& status, const std::string& contentType, const std::string& body) {
    int client = accept(m_listener.Fd(), nullptr, nullptr);
    if (client < 0) return;
    std::string request;
    char buf[1024];
    // TCP may deliver the request in pieces, so it is gathered until the blank line that ends its
    // header. If the peer closes or recv fails first, what has arrived so far is kept and
    // answered.
    while (request.find("\r\n\r\n") == std::string::npos) {
      ssize_t got = recv(client, buf, sizeof buf, 0);
      if (got <= 0) break;
      request.append(buf, static_cast<size_t>(got));
    }
    // An RTSP answer has to repeat the request's CSeq. For "CSeq: 3" followed by a line end, end
    // is at + 7, so substr takes 2 characters, " 3", and the erase leaves "3". Without the header,
    // "1" is sent.
    std::string cseq = "1";
    size_t at = request.find("CSeq:");
    if (at != std::string::npos) {
      size_t end = request.find("\r\n", at);
      cseq = request.substr(at + 5, end - at - 5);
      cseq.erase(0, cseq.find_first_not_of(' '));
    }
    {
      // Stored before the answer goes out, so once a client has the answer, Request() finds the
      // request it sent.
      std::lock_guard<std::mutex> lock(m_mutex);
      m_request = request;
    }
    // Content-Length is taken from the body itself, which tells the client where the description
    // ends without waiting for the connection to close.
    std::string answer = "RTSP/1.0 " + status + "\r\nCSeq: " + cseq +
                         "\r\nContent-Type: " + contentType +
                         "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    // With MSG_NOSIGNAL a client that has already gone makes send fail instead of raising SIGPIPE,
    // which would end the whole test program.
    send(client, answer.data(), answer.size(), MSG_NOSIGNAL);
    close(client);
  }

  Listener m_listener; // declared first: the thread uses it
  std::mutex m_mutex;
  std::string m_request;
  // Declared last, since members are built in this order: the thread starts running Serve at once
  // and uses the mutex and the string above.
  std::thread m_thread;
};

// The tests look for traces of this text in the tool's output: the session name from s=, and the
// m= line with its port 0 replaced by 5004 in the rewrite case.
const char kCameraSdp[] =
    "v=0\r\n"
    "o=- 1 1 IN IP4 127.0.0.1\r\n"
    "s=Camera\r\n"
    "t=0 0\r\n"
    "m=video 0 RTP/AVP 96\r\n"
    "a=rtpmap:96 H264/90000\r\n"
    "a=fmtp:96 packetization-mode=1;sprop-parameter-sets=Z0IAHpWoKA9k,aM48gA==\r\n"
    "a=control:trackID=0\r\n";

TEST(RtspInput, CannedAnswers) {
  struct Case {
    const char* statusLine;
    const char* contentType;
    std::vector<std::string> args; // the command first, then the URL, then the rest
    int status;
    const char* stdoutPart;
    const char* stderrPart;
  };
  // The second case holds the type to be matched without regard to case and with a parameter
  // behind it. The text/html case carries the same valid description with status 200, so only the
  // content type can be the reason for its refusal.
  const Case cases[] = {
      {"200 OK", "application/sdp", {"show"}, 0, "  session name          Camera\n", ""},
      {"200 OK",
       "application/SDP; charset=utf-8",
       {"check"},
       0,
       "files 1, accepted 1, rejected 0",
       ""},
      {"200 OK",
       "application/sdp",
       {"rewrite", "--port", "0=5004"},
       0,
       "\r\nm=video 5004 RTP/AVP 96\r\n",
       ""},
      {"200 OK", "text/html", {"json"}, 2, "", ": the answer is text/html, not application/sdp"},
      {"503 Service Unavailable",
       "application/sdp",
       {"show"},
       2,
       "",
       ": the server answered DESCRIBE with status 503"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.statusLine) + ", " + c.contentType);
    CannedServer server(c.statusLine, c.contentType, kCameraSdp);
    std::vector<std::string> args = c.args;
    // The URL goes right behind the command: {"rewrite", "--port", "0=5004"} becomes rewrite, URL,
    // --port, 0=5004.
    args.insert(args.begin() + 1, server.Url("viewer:s3cret@"));
    ToolRun run = RunTool(args);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_NE(run.out.find(c.stdoutPart), std::string::npos) << run.out;
    EXPECT_NE(run.err.find(c.stderrPart), std::string::npos) << run.err;
    // The URL given to the tool holds a user name and password; neither may turn up in its
    // messages, whether the run succeeds or fails.
    EXPECT_EQ(run.err.find("s3cret"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("viewer"), std::string::npos) << run.err;
    if (c.status != 0) {
      // A failure names the input by its URL, with the user part taken out.
      EXPECT_NE(run.err.find(server.Url() + ": "), std::string::npos) << run.err;
    }
    const std::string request = server.Request();
    // rfind with position 0 can match only at the very start, so DESCRIBE has to be the first
    // thing sent, and its request line has to carry the URL without the credentials.
    EXPECT_EQ(request.rfind("DESCRIBE " + server.Url() + " RTSP/1.0\r\n", 0), 0u) << request;
    EXPECT_NE(request.find("\r\nAccept: application/sdp\r\n"), std::string::npos) << request;
  }
}

TEST(RtspInput, NoServer) {
  // A port that was just given back: nothing listens there.
  Listener closed;
  const std::string refusedUrl = closed.Url("viewer:s3cret@", "/stream");
  closed.Close();
  // A server that takes the connection (the kernel does, from the backlog)
  // and never answers.
  Listener silent;
  struct Case {
    std::vector<std::string> args;
    const char* stderrPart;
  };
  // The short timeout keeps the test quick, and the message has to repeat the value as given.
  const Case cases[] = {
      {{"show", refusedUrl}, ": cannot connect: "},
      {{"config", silent.Url("viewer:s3cret@", "/stream"), "-o", "-", "--timeout", "0.5"},
       ": no answer within 0.5 s (--timeout)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1]);
    ToolRun run = RunTool(c.args);
    EXPECT_EQ(run.status, 2);
    // A failed run leaves standard output empty, so whoever pipes it on never gets half a result.
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(c.stderrPart), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("s3cret"), std::string::npos) << run.err;
  }
}

#ifdef PX_HAVE_GST_RTSP_SERVER

// GStreamer's RTSP server on 127.0.0.1 at a free port, serving /cam: H.264
// (x264enc) as the first track, A-law audio as the second. It keeps the
// parameter sets its H.264 payloader announces in its caps, which is what
// the server writes into its sprop-parameter-sets.
class GstRtspServer {
public:
  // The account that the digest set-up registers. The tests build their credentials from the same
  // constants and search the tool's messages for them.
  static constexpr const char* kUser = "viewer";
  static constexpr const char* kPassword = "s3cret";

  // Everything is configured before the server is attached, and the thread starts last, so no
  // request meets a half-built server. The context of its own keeps the server's events off GLib's
  // default one.
  explicit GstRtspServer(bool digest) {
    m_context = g_main_context_new();
    m_loop = g_main_loop_new(m_context, FALSE);
    m_server = gst_rtsp_server_new();
    gst_rtsp_server_set_address(m_server, "127.0.0.1");
    // Service "0" lets the system pick the port, which is known only after attaching and is read
    // back below.
    gst_rtsp_server_set_service(m_server, "0");
    GstRTSPMediaFactory* factory = gst_rtsp_media_factory_new();
    // The server makes one stream of each element named pay0, pay1 and so on, in that order, which
    // is why video is the first section and audio the second. OnPrepared also looks up pay0 by
    // name.
    gst_rtsp_media_factory_set_launch(
        factory, "( videotestsrc is-live=true ! video/x-raw,width=320,height=240,framerate=15/1 "
                 "! x264enc tune=zerolatency speed-preset=ultrafast key-int-max=15 "
                 "! rtph264pay name=pay0 pt=96 "
                 "audiotestsrc is-live=true ! alawenc ! rtppcmapay name=pay1 pt=8 )");
    g_signal_connect(factory, "media-configure", G_CALLBACK(OnMediaConfigure), this);
    // The token gives the account the role "user", and the factory grants that role both access to
    // the media and its construction. Without these permissions a correct password would still not
    // open /cam.
    if (digest) {
      GstRTSPAuth* auth = gst_rtsp_auth_new();
      gst_rtsp_auth_set_supported_methods(auth, GST_RTSP_AUTH_DIGEST);
      GstRTSPToken* token =
          gst_rtsp_token_new(GST_RTSP_TOKEN_MEDIA_FACTORY_ROLE, G_TYPE_STRING, "user", NULL);
      gst_rtsp_auth_add_digest(auth, kUser, kPassword, token);
      gst_rtsp_token_unref(token);
      gst_rtsp_server_set_auth(m_server, auth);
      g_object_unref(auth);
      gst_rtsp_media_factory_add_role(factory, "user", GST_RTSP_PERM_MEDIA_FACTORY_ACCESS,
                                      G_TYPE_BOOLEAN, TRUE, GST_RTSP_PERM_MEDIA_FACTORY_CONSTRUCT,
                                      G_TYPE_BOOLEAN, TRUE, NULL);
    }
    GstRTSPMountPoints* mounts = gst_rtsp_server_get_mount_points(m_server);
    // The mount points take over the factory's reference, so it is not released here; only the
    // reference to the mount points themselves is.
    gst_rtsp_mount_points_add_factory(mounts, "/cam", factory);
    g_object_unref(mounts);
    m_source = gst_rtsp_server_attach(m_server, m_context);
    m_port = gst_rtsp_server_get_bound_port(m_server);
    m_thread = std::thread([this] { g_main_loop_run(m_loop); });
  }
  // The loop's thread is joined first, so it dispatches nothing while the source and the server
  // are released.
  ~GstRtspServer() {
    g_main_loop_quit(m_loop);
    m_thread.join();
    // The source id belongs to m_context; g_source_remove would look for it in the default
    // context.
    if (GSource* source = g_main_context_find_source_by_id(m_context, m_source)) {
      g_source_destroy(source);
    }
    g_object_unref(m_server);
    g_main_loop_unref(m_loop);
    g_main_context_unref(m_context);
  }
  // Attaching gives 0 when it fails. Tests assert this before they use Url, which would otherwise
  // name a useless port.
  bool Listening() const { return m_source != 0 && m_port > 0; }
  std::string Url(const std::string& userPart, const std::string& path = "/cam") const {
    return "rtsp://" + userPart + "127.0.0.1:" + std::to_string(m_port) + path;
  }
  // The payloader's sprop-parameter-sets, once a DESCRIBE has prepared the
  // media; empty before.
  std::string SpropParameterSets() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sprop;
  }

private:
  // At this point the pipeline exists but has not negotiated its formats, so the caps are read
  // later, from the "prepared" signal.
  static void OnMediaConfigure(GstRTSPMediaFactory*, GstRTSPMedia* media, gpointer self) {
    g_signal_connect(media, "prepared", G_CALLBACK(OnPrepared), self);
  }
  // Runs outside the test's thread, hence the mutex. The element, pad and caps obtained here are
  // references of this function's own, each released before it returns.
  static void OnPrepared(GstRTSPMedia* media, gpointer self) {
    GstElement* bin = gst_rtsp_media_get_element(media);
    GstElement* pay = gst_bin_get_by_name(GST_BIN(bin), "pay0");
    if (pay) {
      GstPad* pad = gst_element_get_static_pad(pay, "src");
      if (GstCaps* caps = gst_pad_get_current_caps(pad)) {
        const char* sprop =
            gst_structure_get_string(gst_caps_get_structure(caps, 0), "sprop-parameter-sets");
        std::lock_guard<std::mutex> lock(static_cast<GstRtspServer*>(self)->m_mutex);
        // The string belongs to the caps, so it is copied into m_sprop before they are released.
        static_cast<GstRtspServer*>(self)->m_sprop = sprop ? sprop : "";
        gst_caps_unref(caps);
      }
      gst_object_unref(pad);
      gst_object_unref(pay);
    }
    gst_object_unref(bin);
  }

  GMainContext* m_context = nullptr;
  GMainLoop* m_loop = nullptr;
  GstRTSPServer* m_server = nullptr;
  guint m_source = 0;
  int m_port = 0;
  std::thread m_thread;
  std::mutex m_mutex;
  std::string m_sprop;
};

// The Annex B stream of an sprop-parameter-sets value: each set decoded,
// behind a four-byte start code.
std::string AnnexB(const std::string& sprop) {
  std::string out;
  std::stringstream list(sprop);
  std::string set;
  // Splits at commas. Two sets of 10 and 4 bytes give 4 + 10 + 4 + 4 = 22 bytes; an empty value
  // gives an empty stream.
  while (std::getline(list, set, ',')) {
    gsize length = 0;
    guchar* bytes = g_base64_decode(set.c_str(), &length);
    // The length is passed because the start code begins with zero bytes: built from the bare
    // literal, the string would end before the first one.
    out += std::string("\0\0\0\1", 4);
    out.append(reinterpret_cast<const char*>(bytes), length);
    g_free(bytes);
  }
  return out;
}

class GstRtsp : public ::testing::Test {
protected:
  // A skip here returns from SetUp, and googletest then leaves out the test's body, so no server
  // is started.
  void SetUp() override {
#if defined(__SANITIZE_THREAD__)
    // GLib and GStreamer are not built for ThreadSanitizer: the server's own
    // locking reads as races there.
    GTEST_SKIP() << "GStreamer's RTSP server under ThreadSanitizer";
#endif
    // Has to precede the lookups below, as it loads the element registry. Repeating it for the
    // next test does no harm.
    gst_init(nullptr, nullptr);
    for (const char* element : {"x264enc", "rtph264pay", "alawenc", "rtppcmapay", "videotestsrc"}) {
      if (GstElementFactory* f = gst_element_factory_find(element)) {
        gst_object_unref(f);
      } else {
        GTEST_SKIP() << "GStreamer element " << element << " is missing (gstreamer1.0-plugins-"
                     << "ugly, -good and -base; PX_SETUP_EXTRAS=1 scripts/setup.sh)";
      }
    }
  }
};

// The codec configuration px-sdp reports from the server's answer is the
// parameter sets the server's payloader announces, and the audio track is
// read as the second section.
void ExpectServerDescription(GstRtspServer& server, const std::vector<std::string>& credentials,
                             const std::string& userPart,
                             const std::vector<std::string>& env = {}) {
  std::vector<std::string> args{"config", server.Url(userPart), "-o", "-"};
  args.insert(args.end(), credentials.begin(), credentials.end());
  ToolRun config = RunTool(args, env);
  // A failing ASSERT leaves this helper but not the test that called it.
  ASSERT_EQ(config.status, 0) << config.err;
  // Read only after the run above: its DESCRIBE is what makes the server prepare the media and
  // fill this value.
  const std::string sprop = server.SpropParameterSets();
  ASSERT_FALSE(sprop.empty()) << "the payloader announced no parameter sets";
  EXPECT_EQ(config.out, AnnexB(sprop)) << "sprop-parameter-sets " << sprop;

  args = {"json", server.Url(userPart)};
  args.insert(args.end(), credentials.begin(), credentials.end());
  ToolRun json = RunTool(args, env);
  ASSERT_EQ(json.status, 0) << json.err;
  nlohmann::json doc = nlohmann::json::parse(json.out);
  // Asserted rather than expected, because the lines below index both sections.
  ASSERT_EQ(doc["media"].size(), 2u);
  EXPECT_EQ(doc["media"][0]["encoding_name"], "H264");
  EXPECT_EQ(doc["media"][0]["codec_config"]["nal_units"][0]["type_name"], "SPS");
  EXPECT_EQ(doc["media"][1]["media_type_name"], "audio");
  EXPECT_EQ(doc["media"][1]["encoding_name"], "PCMA");
}

TEST_F(GstRtsp, WithoutAuthentication) {
  GstRtspServer server(false);
  ASSERT_TRUE(server.Listening());
  ExpectServerDescription(server, {}, "");
  ToolRun missing = RunTool({"show", server.Url("", "/no-such-stream")});
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find(server.Url("", "/no-such-stream") +
                             ": 404 Not Found: the server has no stream there"),
            std::string::npos)
      << missing.err;
}

TEST_F(GstRtsp, DigestAuthentication) {
  GstRtspServer server(true);
  ASSERT_TRUE(server.Listening());
  // Url inserts its user part unchanged, so the "@" is added where this goes into a URL, while
  // --user and the environment variable take it bare.
  const std::string user = std::string(GstRtspServer::kUser) + ":" + GstRtspServer::kPassword;
  {
    SCOPED_TRACE("credentials in the URL");
    ExpectServerDescription(server, {}, user + "@");
  }
  {
    SCOPED_TRACE("--user");
    ExpectServerDescription(server, {"--user", user}, "");
  }
  {
    SCOPED_TRACE("PX_SDP_RTSP_USER");
    ExpectServerDescription(server, {}, "", {"PX_SDP_RTSP_USER=" + user});
  }

  struct Case {
    const char* what;
    std::vector<std::string> args;
    const char* stderrPart;
  };
  // The refusals must tell whether the credentials came from the URL, from --user or not at all.
  // The last case uses the right account, so its error has to be about the path.
  const Case cases[] = {
      {"wrong password",
       {"show", server.Url("viewer:wrong-pass@")},
       ": 401 Unauthorized: the server refused the URL's user name and password"},
      {"wrong password through --user",
       {"json", server.Url(""), "--user", "viewer:wrong-pass"},
       ": 401 Unauthorized: the server refused --user's user name and password"},
      {"no credentials",
       {"show", server.Url("")},
       ": 401 Unauthorized: the server asks for a user name and password"},
      {"wrong path", {"show", server.Url(user + "@", "/nothing")}, ": 404 Not Found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ToolRun run = RunTool(c.args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(c.stderrPart), std::string::npos) << run.err;
    // Both passwords are searched for, as the cases use one or the other. The words "user name"
    // and "--user" in the messages do not contain the account's name, so they cannot trip this
    // check.
    for (const char* secret : {"wrong-pass", GstRtspServer::kPassword, GstRtspServer::kUser}) {
      EXPECT_EQ(run.err.find(secret), std::string::npos) << run.err;
    }
  }
}

#else

// These stand-alone tests keep the names of the real ones, so a build without the server library
// reports them as skipped instead of dropping them silently.
TEST(GstRtsp, WithoutAuthentication) {
  GTEST_SKIP() << "GStreamer's RTSP server was not found at configure time "
                  "(libgstrtspserver-1.0-dev; PX_SETUP_EXTRAS=1 scripts/setup.sh)";
}
TEST(GstRtsp, DigestAuthentication) {
  GTEST_SKIP() << "GStreamer's RTSP server was not found at configure time "
                  "(libgstrtspserver-1.0-dev; PX_SETUP_EXTRAS=1 scripts/setup.sh)";
}

#endif

} // namespace
