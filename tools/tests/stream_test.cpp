// show and json write while they read the decoder: on a description of many
// a= lines they peak at what check, which only parses, peaks at - the text
// and the library's parse of it - and not at a copy of every line in a model
// and a JSON tree besides (which took five to eight times as much).
#include "tool_runner.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

using pxtooltest::RunTool;
using pxtooltest::ToolRun;

// AddressSanitizer's quarantine keeps what is freed, ThreadSanitizer's
// shadow memory grows with what is touched: under either, the peaks of two
// programs that free differently are not comparable.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

TEST(Stream, ShowAndJsonHoldNoMoreThanTheParse) {
  if (kSanitized) GTEST_SKIP() << "peak sizes are not comparable under a sanitizer";
  const std::string head = "v=0\r\no=- 1 1 IN IP4 192.0.2.1\r\ns=many\r\nt=0 0\r\n";
  std::string lines;
  char line[32];
  for (int i = 0; i < 200000; ++i) {
    std::snprintf(line, sizeof line, "a=x-k:%07d\r\n", i);
    lines += line;
  }
  struct Case {
    const char* where;
    std::string text;
  };
  const Case cases[] = {{"session", head + lines + "m=audio 0 RTP/AVP 0\r\n"},
                        {"section", head + "m=audio 0 RTP/AVP 0\r\n" + lines}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    // A name of its own: other runs of this test may be going on at once.
    char name[] = "/tmp/px_sdp_many_lines_XXXXXX";
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    close(fd);
    const std::string path = name;
    std::ofstream(path, std::ios::binary) << c.text;
    ToolRun check = RunTool({"check", path});
    ASSERT_EQ(check.status, 0) << check.err;
    for (const char* command : {"json", "show"}) {
      SCOPED_TRACE(command);
      ToolRun run = RunTool({command, path});
      ASSERT_EQ(run.status, 0) << run.err;
      EXPECT_NE(run.out.find("x-k"), std::string::npos);
      EXPECT_LE(run.maxRssKb, check.maxRssKb * 3 / 2 + 8192)
          << "check peaks at " << check.maxRssKb << " KB";
    }
    std::remove(path.c_str());
  }
}

} // namespace
