// Every description of the corpus that the decoder accepts is rebuilt
// through the encoder's interfaces, written, and read back: the values the
// text carries must be the same on both sides, and writing what was read
// back must give the same text again.
#include "api/decoder_test_util.h"
#include "support/rebuild.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Plexwood::NetworkStreaming::ISdpDecoder;

std::vector<std::string> CorpusFiles() {
  std::vector<std::string> files;
  const std::filesystem::path root = std::filesystem::path(PX_FIXTURE_DIR) / "corpus";
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (entry.is_regular_file() && entry.path().extension() == ".sdp") {
      files.push_back(std::filesystem::relative(entry.path(), PX_FIXTURE_DIR).string());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

TEST(RoundTrip, EveryAcceptedCorpusDescription) {
  const std::vector<std::string> files = CorpusFiles();
  ASSERT_GT(files.size(), 100u);
  size_t compared = 0;
  size_t unwritable = 0;
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    pxtest::DecoderPtr original = pxtest::MakeDecoder();
    if (!pxtest::ParseText(*original, pxtest::ReadFixture(file))) continue;

    pxtest::EncoderPtr encoder = pxtest::MakeEncoder();
    pxtest::RebuildDescription(*original, *encoder);
    ISdpDecoder* written = encoder->Encode();
    const std::string failure = pxtest::PredictEncodeFailure(*original);
    if (!failure.empty()) {
      EXPECT_EQ(nullptr, written) << failure;
      ++unwritable;
      continue;
    }
    ASSERT_NE(nullptr, written);
    const std::vector<std::string> expected =
        pxtest::CarriedValues(*original, pxtest::FormatSource::kRtpMaps);
    // The rebuild itself must be faithful before the text can be.
    EXPECT_EQ(expected, pxtest::CarriedValues(*written, pxtest::FormatSource::kRtpMaps));

    uint32_t length = 0;
    const char* text = written->GetSdpText(&length);
    ASSERT_NE(nullptr, text);
    const std::string first(text, length);
    pxtest::DecoderPtr reread = pxtest::MakeDecoder();
    ASSERT_TRUE(pxtest::ParseText(*reread, first)) << first;
    EXPECT_EQ(expected, pxtest::CarriedValues(*reread, pxtest::FormatSource::kMediaLine))
        << first;

    // A written text, parsed by an encoder (through the decoder side that
    // Encode hands out) and written again, comes out the same: reading the
    // writer's own output loses nothing that it writes.
    pxtest::EncoderPtr again = pxtest::MakeEncoder();
    again->SetOriginAddress("192.0.2.9", 9);
    ISdpDecoder* againSide = again->Encode();
    ASSERT_NE(nullptr, againSide);
    ASSERT_TRUE(pxtest::ParseText(*againSide, first));
    ASSERT_EQ(againSide, again->Encode());
    uint32_t againLength = 0;
    const char* againText = againSide->GetSdpText(&againLength);
    ASSERT_NE(nullptr, againText);
    EXPECT_EQ(first, std::string(againText, againLength));
    ++compared;
  }
  // The corpus holds far more writable descriptions than this; fewer means
  // the loop above stopped comparing.
  EXPECT_GT(compared, 50u);
  EXPECT_GT(unwritable, 0u);
}

} // namespace
