// show and json write while they read the decoder: on a description of many
// a= lines they peak at what check, which only parses, peaks at - the text
// and the library's parse of it - and not at a copy of every line in a model
// and a JSON tree besides (which took five to eight times as much). rewrite
// holds the encoder's parse and that of the text read back, and compares the
// two a line at a time: twice what check holds, not a model of each besides
// (which took more than three times as much).
#include "tool_runner.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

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

struct ManyLines {
  const char* where;
  std::string path;
};

// 200000 a= lines at session level and in a section, each in a file of its
// own (other runs of these tests may be going on at once).
class ManyLineFiles {
public:
  ManyLineFiles() {
    const std::string head = "v=0\r\no=- 1 1 IN IP4 192.0.2.1\r\ns=many\r\nt=0 0\r\n";
    std::string lines;
    char line[32];
    for (int i = 0; i < 200000; ++i) {
      std::snprintf(line, sizeof line, "a=x-k:%07d\r\n", i);
      lines += line;
    }
    Put("session", head + lines + "m=audio 0 RTP/AVP 0\r\n");
    Put("section", head + "m=audio 0 RTP/AVP 0\r\n" + lines);
  }
  ~ManyLineFiles() {
    for (const ManyLines& f : m_files)
      std::remove(f.path.c_str());
  }
  const std::vector<ManyLines>& Files() const { return m_files; }

private:
  void Put(const char* where, const std::string& text) {
    char name[] = "/tmp/px_sdp_many_lines_XXXXXX";
    const int fd = mkstemp(name);
    EXPECT_GE(fd, 0);
    if (fd >= 0) close(fd);
    std::ofstream(name, std::ios::binary) << text;
    m_files.push_back({where, name});
  }
  std::vector<ManyLines> m_files;
};

TEST(Stream, ShowAndJsonHoldNoMoreThanTheParse) {
  if (kSanitized) GTEST_SKIP() << "peak sizes are not comparable under a sanitizer";
  ManyLineFiles files;
  for (const ManyLines& f : files.Files()) {
    SCOPED_TRACE(f.where);
    ToolRun check = RunTool({"check", f.path});
    ASSERT_EQ(check.status, 0) << check.err;
    for (const char* command : {"json", "show"}) {
      SCOPED_TRACE(command);
      ToolRun run = RunTool({command, f.path});
      ASSERT_EQ(run.status, 0) << run.err;
      EXPECT_NE(run.out.find("x-k"), std::string::npos);
      EXPECT_LE(run.maxRssKb, check.maxRssKb * 3 / 2 + 8192)
          << "check peaks at " << check.maxRssKb << " KB";
    }
  }
}

TEST(Stream, RewriteHoldsNoMoreThanItsTwoParses) {
  if (kSanitized) GTEST_SKIP() << "peak sizes are not comparable under a sanitizer";
  ManyLineFiles files;
  for (const ManyLines& f : files.Files()) {
    SCOPED_TRACE(f.where);
    ToolRun check = RunTool({"check", f.path});
    ASSERT_EQ(check.status, 0) << check.err;
    ToolRun run = RunTool({"rewrite", f.path});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_NE(run.out.find("a=x-k:0199999\r\n"), std::string::npos);
    EXPECT_LE(run.maxRssKb, check.maxRssKb * 2 + 8192)
        << "check peaks at " << check.maxRssKb << " KB";
  }
}

} // namespace
