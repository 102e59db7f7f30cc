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

// Writes encoder's description and checks the text against expected, the
// values it must carry. Returns the text written.
std::string WriteAndReadBack(Plexwood::NetworkStreaming::ISdpEncoder& encoder,
                             const std::vector<std::string>& expected) {
  ISdpDecoder* written = encoder.Encode();
  EXPECT_NE(nullptr, written);
  if (!written) return std::string();
  // The rebuild itself must be faithful before the text can be.
  EXPECT_EQ(expected, pxtest::CarriedValues(*written, pxtest::FormatSource::kRtpMaps));

  uint32_t length = 0;
  const char* text = written->GetSdpText(&length);
  EXPECT_NE(nullptr, text);
  if (!text) return std::string();
  const std::string first(text, length);
  pxtest::DecoderPtr reread = pxtest::MakeDecoder();
  EXPECT_TRUE(pxtest::ParseText(*reread, first)) << first;
  EXPECT_EQ(expected, pxtest::CarriedValues(*reread, pxtest::FormatSource::kMediaLine)) << first;

  // The text, parsed by an encoder (through the decoder side that Encode
  // hands out) and written again, comes out the same: reading the writer's
  // own output loses nothing that it writes.
  pxtest::EncoderPtr again = pxtest::MakeEncoder();
  again->SetOriginAddress("192.0.2.9", 9);
  ISdpDecoder* againSide = again->Encode();
  EXPECT_NE(nullptr, againSide);
  if (!againSide) return first;
  EXPECT_TRUE(pxtest::ParseText(*againSide, first));
  EXPECT_EQ(againSide, again->Encode());
  uint32_t againLength = 0;
  const char* againText = againSide->GetSdpText(&againLength);
  EXPECT_EQ(first, againText ? std::string(againText, againLength) : std::string());
  return first;
}

TEST(RoundTrip, EveryAcceptedCorpusDescription) {
  const std::vector<std::string> files = CorpusFiles();
  ASSERT_GT(files.size(), 200u);
  size_t compared = 0;
  size_t withoutRtpMaps = 0;
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    pxtest::DecoderPtr original = pxtest::MakeDecoder();
    if (!pxtest::ParseText(*original, pxtest::ReadFixture(file))) continue;

    pxtest::EncoderPtr encoder = pxtest::MakeEncoder();
    pxtest::RebuildDescription(*original, *encoder);
    std::vector<std::string> expected =
        pxtest::CarriedValues(*original, pxtest::FormatSource::kRtpMaps);
    const std::string failure = pxtest::PredictEncodeFailure(*original);
    if (!failure.empty()) {
      EXPECT_EQ(nullptr, encoder->Encode()) << failure;
      if (failure != pxtest::kNoOriginAddress) {
        ++withoutRtpMaps;
        continue;
      }
      // Only the origin's address is missing (media-only descriptions): with
      // one, everything else must travel as well.
      encoder->SetOriginAddress("192.0.2.1", 9);
      encoder->SetOriginSessionVersion(original->GetOriginSessionVersion());
      auto at = std::find(expected.begin(), expected.end(), "o.addrtype=IP4");
      ASSERT_NE(expected.end(), at);
      expected.insert(at + 1, "o.address=192.0.2.1");
    }
    WriteAndReadBack(*encoder, expected);
    ++compared;
  }
  // The corpus holds far more writable descriptions than these bounds; fewer
  // means that the loop stopped comparing.
  EXPECT_GT(compared, 150u);
  EXPECT_GT(withoutRtpMaps, 0u);
}

} // namespace
