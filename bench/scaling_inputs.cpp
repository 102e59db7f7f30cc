/*
 * Builds SDP texts of a wanted size. GenerateScalingInput starts from one common session head and
 * appends one kind of line, section or parameter, chosen by an index into ScalingShapes, until the
 * size is reached. The table's order and the switch's cases must therefore stay in step.
 */
#include "scaling_inputs.h"

#include <cstdio>

namespace pxbench {
namespace {

const char kHead[] = "v=0\r\n"
                     "o=- 1 1 IN IP4 192.0.2.1\r\n"
                     "s=scaling\r\n"
                     "c=IN IP4 192.0.2.1\r\n"
                     "t=0 0\r\n";

const char* const kCodecs[] = {"H264/90000",      "H265/90000",    "PCMU/8000",
                               "opus/48000/2",    "MP4V-ES/90000", "telephone-event/8000",
                               "MP4A-LATM/90000", "VP8/90000"};

// Decimal units, rounded down: 1500000 gives "1MB" and 64000 gives "64KB".
std::string SizeName(size_t bytes) {
  if (bytes >= 1000000) return std::to_string(bytes / 1000000) + "MB";
  return std::to_string(bytes / 1000) + "KB";
}

} // namespace

const std::vector<ScalingShape>& ScalingShapes() {
  static const std::vector<ScalingShape> shapes = {
      {"fmtp-lines", "one H.264 section, many a=fmtp lines without configuration"},
      {"media-sections", "many m= sections (rtpmap and control each)"},
      {"bw-email", "many session b= and e= lines"},
      {"rtpmap-values", "one section, many a=rtpmap lines of mixed encodings"},
      {"long-line", "one a=fmtp line of many parameters"},
      {"sprop-sets", "one a=fmtp line of many H.264 sprop parameter sets"},
  };
  return shapes;
}

Text GenerateScalingInput(size_t shape, size_t bytes) {
  std::string s = kHead;
  // A unit is shorter than 160 characters, so 256 spare ones hold the last overshoot.
  s.reserve(bytes + 256);
  char unit[160];
  size_t i = 0;
  switch (shape) {
  case 0:
    s += "m=video 5000 RTP/AVP 96\r\na=rtpmap:96 H264/90000\r\n";
    while (s.size() < bytes) {
      std::snprintf(unit, sizeof unit,
                    "a=fmtp:96 packetization-mode=1;profile-level-id=42e0%02zx\r\n", i++ % 256);
      s += unit;
    }
    break;
  case 1:
    while (s.size() < bytes) {
      // Ports repeat after 1000 sections (5000 to 6998, even only) while the track id keeps
      // rising, so it stays unique.
      std::snprintf(unit, sizeof unit,
                    "m=audio %zu RTP/AVP 0\r\na=rtpmap:0 PCMU/8000\r\na=control:trackID=%zu\r\n",
                    5000 + 2 * (i % 1000), i);
      ++i;
      s += unit;
    }
    break;
  case 2:
    while (s.size() < bytes) {
      std::snprintf(unit, sizeof unit, "b=AS:%zu\r\ne=user%zu@example.com\r\n", 64 + i, i);
      ++i;
      s += unit;
    }
    break;
  case 3:
    s += "m=video 5000 RTP/AVP 96\r\n";
    while (s.size() < bytes) {
      // 32 payload types run over 8 codecs: i = 8 gives type 104 with H264 again, and i = 32
      // returns to 96 with H264, so a type keeps its codec.
      std::snprintf(unit, sizeof unit, "a=rtpmap:%zu %s\r\n", 96 + i % 32,
                    kCodecs[i % (sizeof kCodecs / sizeof kCodecs[0])]);
      ++i;
      s += unit;
    }
    break;
  case 4:
    s += "m=video 5000 RTP/AVP 96\r\na=rtpmap:96 H264/90000\r\na=fmtp:96 packetization-mode=1";
    // The 2 leaves room for the closing line break, which is added once after the loop.
    while (s.size() + 2 < bytes) {
      std::snprintf(unit, sizeof unit, ";x-param%zu=%zu", i, i * 7);
      ++i;
      s += unit;
    }
    s += "\r\n";
    break;
  default:
    s += "m=video 5000 RTP/AVP 96\r\na=rtpmap:96 H264/90000\r\n"
         "a=fmtp:96 packetization-mode=1;sprop-parameter-sets=Z0IAKeKQFAe2AtwEBAaQeJEV";
    while (s.size() + 2 < bytes)
      s += ",aM48gA==,Z0IAKeKQFAe2AtwEBAaQeJEV";
    s += "\r\n";
    break;
  }
  // shape must be below the table's size, as it indexes the table here.
  return Text{std::string(ScalingShapes()[shape].name) + "/" + SizeName(bytes), std::move(s)};
}

} // namespace pxbench
