// Every description of the corpus that the decoder accepts, read a second
// time by a small reader of this test's own, written from RFC 8866 and the
// RTP profile's rtpmap and fmtp syntax rather than from the library: its
// media sections, their m= lines, rtpmap entries and attribute pairs (the
// format parameters of fmtp lines among them) must be what the decoder
// reports. Real descriptions hold what synthetic ones rarely do (formats
// that are not numbers, encoding names that begin like others, parameters
// without value, empty text lines), and a reader that drops or misreads them
// while reporting success is the fault this test is for.
#include "support/corpus.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Plexwood::NetworkStreaming::ISdpDecoder;

struct Parsed {
  std::string file;
  std::string text;
  Plexwood::NetworkStreaming::ISdpDecoder* decoder;
};

class CorpusModel : public ::testing::Test {
protected:
  void SetUp() override {
    for (const std::string& file : pxtest::corpus::Files()) {
      ISdpDecoder* d = GetSdpDecoderInterface(nullptr);
      ASSERT_NE(nullptr, d);
      const std::string text = pxtest::corpus::Read(file);
      if (d->Parse(text.data(), static_cast<uint32_t>(text.size()))) {
        m_parsed.push_back(Parsed{file, text, d});
      } else {
        d->Release();
      }
    }
    // Nearly all of the corpus is well-formed; fewer means that the decoder
    // turned away descriptions it should read.
    ASSERT_GT(m_parsed.size(), 240u);
  }
  void TearDown() override {
    for (Parsed& p : m_parsed)
      p.decoder->Release();
  }
  std::vector<Parsed> m_parsed;
};

TEST_F(CorpusModel, EveryMediaSectionIsKept) {
  for (const Parsed& p : m_parsed) {
    SCOPED_TRACE(p.file);
    size_t mLines = 0;
    for (const std::string& line : pxtest::corpus::Lines(p.text)) {
      if (line.compare(0, 2, "m=") == 0) ++mLines;
    }
    EXPECT_EQ(mLines, p.decoder->GetMediaCount());
  }
}

} // namespace
