// Media sections read through the decoder: ISdpMediaInfo and ISdpMediaRtpMap
// as a host sees them, track ids, sections that fail the description, and
// descriptions with very many sections.
#include "api/decoder_test_util.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Plexwood::NetworkStreaming::ISdpMediaInfo;
using Plexwood::NetworkStreaming::ISdpMediaRtpMap;

const std::string kSession = "v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\n";

std::string Str(const char* s) { return s ? std::string("\"") + s + "\"" : "null"; }

TEST(MediaQueries, SectionsThroughTheDecoder) {
  pxtest::DecoderPtr d = pxtest::MakeDecoder();
  ASSERT_TRUE(pxtest::ParseText(*d, kSession +
                                        "m=video 49170 RTP/AVP 96\r\n"
                                        "i=Camera 1\r\n"
                                        "c=IN IP4 224.2.1.1/127/3\r\n"
                                        "b=AS:2048\r\n"
                                        "k=base64:a2V5\r\n"
                                        "a=rtpmap:96 H264/90000\r\n"
                                        "a=fmtp:96 packetization-mode=1;sprop-parameter-sets="
                                        "Z0IAH+kCwSyA,aM48gA==\r\n"
                                        "a=control:trackID=7\r\n"
                                        "m=audio 5004/2 RTP/AVP 0 8\r\n"
                                        "s=ignored inside a section\r\n"
                                        "m=audio 0 RTP/AVP 111\r\n"
                                        "a=rtpmap:111 opus/48000/2\r\n"
                                        "a=control:*\r\n"));
  ASSERT_EQ(3u, d->GetMediaCount());
  EXPECT_EQ(nullptr, d->GetMediaAt(3));

  ISdpMediaInfo* video = d->GetMediaAt(0);
  ASSERT_NE(nullptr, video);
  EXPECT_EQ(1, video->GetMediaType());
  EXPECT_EQ(49170, video->GetPort());
  EXPECT_EQ(Str("RTP/AVP"), Str(video->GetProtocolText()));
  EXPECT_EQ(Str("Camera 1"), Str(video->GetInformation()));
  EXPECT_EQ(Str("224.2.1.1"), Str(video->GetConnectionAddress()));
  EXPECT_EQ(127, video->GetConnectionTtl());
  EXPECT_EQ(3, video->GetConnectionNumAddresses());
  EXPECT_EQ(0, video->GetConnectionAddrType());
  EXPECT_EQ(0, video->GetConnectionNetType());
  int32_t value = 0, type = 0;
  const char* typeName = nullptr;
  EXPECT_EQ(0, video->GetFirstBandwidth(&value, &type, &typeName));
  EXPECT_EQ(2048, value);
  EXPECT_EQ(2, type);
  const char* keyData = nullptr;
  int32_t method = -1;
  EXPECT_EQ(0, video->GetKey(&keyData, &method));
  EXPECT_EQ(1, method);
  EXPECT_EQ(Str("a2V5"), Str(keyData));
  EXPECT_EQ(3, video->GetAttributePairCount(1)); // fmtp, packetization-mode, sprop...
  EXPECT_EQ(Str("1"), Str(video->FindAttribute("packetization-mode")));
  EXPECT_EQ(7, video->GetTrackId());
  EXPECT_EQ(96, video->GetEncodingId());
  EXPECT_EQ(Str("96 H264/90000"), Str(video->GetRtpMapText()));
  ISdpMediaRtpMap* map = video->GetRtpMap(0);
  ASSERT_NE(nullptr, map);
  EXPECT_EQ(96, map->GetPayloadType());
  EXPECT_EQ(96, map->GetEncodingId());
  EXPECT_EQ(90000, map->GetClockRate());
  EXPECT_EQ(0, map->GetChannels());
  uint32_t len = 0;
  const uint8_t* config = video->GetCodecConfig(&len);
  ASSERT_NE(nullptr, config);
  ASSERT_EQ(4u + 9u + 4u + 4u, len);
  EXPECT_EQ(0x67, config[4]);
  EXPECT_EQ(0x68, config[17]);

  ISdpMediaInfo* pcm = d->GetMediaAt(1);
  ASSERT_NE(nullptr, pcm);
  EXPECT_EQ(2, pcm->GetNumPorts());
  EXPECT_EQ(0, pcm->GetEncodingId()); // no rtpmap: the first static format
  EXPECT_EQ(8, pcm->GetFormat(1));
  EXPECT_EQ(255, pcm->GetFirstPayloadType());
  EXPECT_EQ(1, pcm->GetTrackId()); // its position
  EXPECT_EQ(-1, pcm->GetConnectionTtl());
  EXPECT_EQ(nullptr, pcm->GetCodecConfig(&len));
  EXPECT_EQ(0u, len);

  ISdpMediaInfo* opus = d->GetMediaAt(2);
  ASSERT_NE(nullptr, opus);
  EXPECT_EQ(255, opus->GetEncodingId()); // not in the table, at a dynamic payload type
  EXPECT_EQ(2, opus->GetRtpMap(0)->GetChannels());
  EXPECT_EQ(2, opus->GetTrackId()); // "*" has no '='

  EXPECT_EQ(video, d->FindMediaByTrackId(7));
  EXPECT_EQ(pcm, d->FindMediaByTrackId(1));
  EXPECT_EQ(opus, d->FindMediaByTrackId(2));
  EXPECT_EQ(nullptr, d->FindMediaByTrackId(0));
}

// Track ids as cameras write their control attributes; the section stands
// at position 1 (the second of two).
TEST(MediaQueries, TrackIdsOfCameraControlUrls) {
  const struct {
    const char* control;
    int32_t trackId;
  } rows[] = {
      {"trackID=3", 3},
      {"rtsp://192.0.2.7/stream=2", 2},
      // Dahua: a query before the track part; the first '=' is the channel.
      {"rtsp://192.0.2.108:554/cam/realmonitor?channel=1&subtype=0/trackID=0", 0},
      // Hikvision: the track part before a query.
      {"rtsp://192.0.2.106:554/Streaming/Channels/101/trackID=3?transportmode=unicast", 3},
      {"rtsp://192.0.2.9/TRACKID=5", 5},
      {"rtsp://192.0.2.9/?inst=2&h26x=4", 2}, // no trackID=: the first '='
      {"track1", 1},                          // no '=': the position
      {"rtsp://192.0.2.9/trackID=", 1},       // no digit: the position
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.control);
    pxtest::DecoderPtr d = pxtest::MakeDecoder();
    ASSERT_TRUE(pxtest::ParseText(*d, kSession + "m=video 0 RTP/AVP 96\r\na=control:trackID=9\r\n" +
                                          "m=audio 0 RTP/AVP 0\r\na=control:" + row.control +
                                          "\r\n"));
    EXPECT_EQ(row.trackId, d->GetMediaAt(1)->GetTrackId());
    EXPECT_EQ(d->GetMediaAt(1), d->FindMediaByTrackId(row.trackId));
  }
}

TEST(MediaQueries, FailingSectionFailsTheDescription) {
  const char* sections[] = {
      "m=audio 0 RTP/AVP 0\r\nc=ATM NSAP 47.0005\r\n",
      "m=video 0 RTP/AVP 96\r\na=rtpmap:96 MP4V-ES/90000\r\na=fmtp:96 config=xyz\r\n",
  };
  for (const char* s : sections) {
    SCOPED_TRACE(s);
    pxtest::DecoderPtr d = pxtest::MakeDecoder();
    EXPECT_FALSE(pxtest::ParseText(*d, kSession + "m=audio 0 RTP/AVP 0\r\n" + s));
    EXPECT_EQ(0u, d->GetMediaCount());
  }
}

TEST(MediaQueries, TextAfterNulEndsAtSectionBoundary) {
  // The count a section leaves ends at the text's first NUL ahead, so the
  // sections behind it are not read.
  const std::string text = kSession + "m=audio 1 RTP/AVP 0\r\nm=audio 2 RTP/AVP 0\r\n" +
                           std::string(1, '\0') + "m=audio 3 RTP/AVP 0\r\n";
  pxtest::DecoderPtr d = pxtest::MakeDecoder();
  ASSERT_TRUE(pxtest::ParseText(*d, text));
  ASSERT_EQ(2u, d->GetMediaCount());
  EXPECT_EQ(2, d->GetMediaAt(1)->GetPort());
}

TEST(MediaQueries, ManySections) {
  const int kSections = 20000;
  std::string text = kSession;
  for (int i = 0; i < kSections; ++i) {
    text += "m=audio " + std::to_string(i) +
            " RTP/AVP 0\r\na=control:trackID=" + std::to_string(i + 1) + "\r\n";
  }
  pxtest::DecoderPtr d = pxtest::MakeDecoder();
  ASSERT_TRUE(pxtest::ParseText(*d, text));
  ASSERT_EQ(static_cast<uint32_t>(kSections), d->GetMediaCount());
  EXPECT_EQ(kSections - 1, d->GetMediaAt(kSections - 1)->GetPort());
  EXPECT_EQ(kSections, d->GetMediaAt(kSections - 1)->GetTrackId());
  ASSERT_NE(nullptr, d->FindMediaByTrackId(12345));
  EXPECT_EQ(12344, d->FindMediaByTrackId(12345)->GetPort());
}

// The format list of an m= line of every length up to three vector blocks,
// with blanks, TABs and runs of them between the tokens and before the line
// end, each line end (and none, the text ending with the line), read as the
// line's blank-separated tokens, in the same order, every token NUL-ended
// on its own; a second section follows, so that the line end stepped over
// is seen to be the right one.
TEST(MediaQueries, FormatListsOfEveryLength) {
  const char* const ends[] = {"\r\n", "\n", "\r", ""};
  const char* const gaps[] = {" ", "\t", "  ", " \t "};
  for (size_t length = 1; length <= 48; ++length) {
    for (size_t g = 0; g < 4; ++g) {
      // Tokens of one to three bytes (digits, or a letter for no number) with
      // the gap g between them, cut to length bytes.
      std::string formats;
      for (int t = 0; formats.size() < length; ++t) {
        if (!formats.empty()) formats += gaps[(g + static_cast<size_t>(t)) % 4];
        formats += t % 5 == 4 ? "x" + std::to_string(t) : std::to_string(t * 37 % 1000);
      }
      formats.resize(length);
      std::vector<std::string> want;
      for (size_t i = 0; i < formats.size();) {
        if (formats[i] == ' ' || formats[i] == '\t') {
          ++i;
          continue;
        }
        const size_t end = formats.find_first_of(" \t", i);
        want.push_back(formats.substr(i, end == std::string::npos ? std::string::npos : end - i));
        i = end == std::string::npos ? formats.size() : end;
      }
      for (const char* end : ends) {
        const bool last = *end == '\0';
        const std::string text = kSession + (last ? "" : "m=audio 7 RTP/AVP 8\r\n") +
                                 "m=video 9 RTP/AVP " + formats + end +
                                 (last ? "" : "a=control:trackID=3\r\n");
        SCOPED_TRACE(Str(text.c_str()));
        pxtest::DecoderPtr d = pxtest::MakeDecoder();
        ASSERT_TRUE(pxtest::ParseText(*d, text));
        ASSERT_EQ(last ? 1u : 2u, d->GetMediaCount());
        ISdpMediaInfo* m = d->GetMediaAt(last ? 0 : 1);
        ASSERT_EQ(want.size(), m->GetFormatCount());
        for (size_t i = 0; i < want.size(); ++i) {
          const uint32_t at = static_cast<uint32_t>(i);
          EXPECT_EQ(Str(want[i].c_str()), Str(m->GetFormatText(at))) << i;
          const bool number = want[i].find_first_not_of("0123456789") == std::string::npos;
          EXPECT_EQ(number ? std::stoi(want[i]) : -1, m->GetFormat(at)) << i;
        }
        EXPECT_EQ(9, m->GetPort());
        EXPECT_EQ(last ? 0 : 3, m->GetTrackId());
        if (!last) {
          EXPECT_EQ(8, d->GetMediaAt(0)->GetFormat(0));
        }
      }
    }
  }
}

} // namespace
