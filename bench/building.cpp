/*
 * Times nothing itself: it drives an encoder through one large job and reports the length of the
 * text written. Shapes below 4 start from a small description and repeat one kind of add call; the
 * others parse a generated text on the decoder that the encoder hands out. Both ways end in
 * Written, and the encoder is released before the length is returned.
 */
#include "building.h"

#include "ours.h"

#include <cstdio>
#include <cstring>

namespace pxbench {
namespace {

int32_t Len(const char* s) { return static_cast<int32_t>(std::strlen(s)); }

// An encoder that Encode can write: an origin address, and one section
// with an rtpmap entry (a writer that needs one finds it).
sdp::ISdpMediaInfoEncoder* StartDescription(sdp::ISdpEncoder* e) {
  e->SetOriginAddress("192.0.2.1", 9);
  e->SetSessionName("building", 8);
  sdp::ISdpMediaInfoEncoder* m = e->AddMedia();
  if (!m) return nullptr;
  m->SetMediaType(1);
  m->SetPort(5000);
  m->AddAttribute("rtpmap", "96 H264/90000", 6, 13);
  return m;
}

uint64_t Written(sdp::ISdpEncoder* e) {
  sdp::ISdpDecoder* d = e->Encode();
  uint32_t length = 0;
  return d && d->GetSdpText(&length) ? length : 0;
}

// Distinct names and values, none of them equal to another's name.
int Unit(char* name, char* value, const char* prefix, size_t i) {
  // Both buffers must hold 32 bytes. The longest prefix used, x-attr, with a 20-digit index takes
  // 26 characters, so nothing is cut and the returned length is the stored one.
  std::snprintf(name, 32, "%s%zu", prefix, i);
  return std::snprintf(value, 32, "value %zu", i);
}

} // namespace

const std::vector<BuildingShape>& BuildingShapes() {
  // A row's position is its shape number, which BuildingInput and RunBuilding test against, so
  // moving a row means changing those tests too.
  static const std::vector<BuildingShape> shapes = {
      {"section-attributes", "AddAttribute on one section, then Encode", 100000},
      {"session-attributes", "session AddAttribute, then Encode", 100000},
      {"session-emails", "AddEmail of distinct addresses, then Encode", 100000},
      {"media-sections", "AddMedia with an rtpmap AddAttribute each, then Encode", 100000},
      {"rewrite-attributes", "a section of a= lines parsed on an encoder, then Encode", 200000},
      {"rewrite-fmtp-params", "one a=fmtp line of parameters parsed on an encoder, then Encode",
       200000},
      {"rewrite-remove-attributes",
       "a section of a=candidate lines parsed on an encoder, RemoveEveryAttribute, then Encode",
       200000},
  };
  return shapes;
}

std::string BuildingInput(size_t shape, size_t count) {
  if (shape < 4) return std::string();
  std::string s = "v=0\r\no=- 1 1 IN IP4 192.0.2.1\r\ns=rewrite\r\nc=IN IP4 192.0.2.1\r\nt=0 0\r\n"
                  "m=video 5000 RTP/AVP 96\r\na=rtpmap:96 H264/90000\r\n";
  char unit[96];
  if (shape == 4) {
    for (size_t i = 0; i < count; ++i) {
      std::snprintf(unit, sizeof unit, "a=x-attr%zu:value %zu\r\n", i, i);
      s += unit;
    }
  } else if (shape == 6) {
    for (size_t i = 0; i < count; ++i) {
      // Ports stay within 10000 to 59999: i = 49999 gives 59999 and i = 50000 starts again at
      // 10000.
      std::snprintf(unit, sizeof unit,
                    "a=candidate:%zu 1 udp 2122260223 192.0.2.1 %zu typ host\r\n", i,
                    10000 + i % 50000);
      s += unit;
    }
  } else {
    // All parameters share this line, so its CRLF comes only after the loop; i = 3 appends
    // ;x-param3=21.
    s += "a=fmtp:96 packetization-mode=1";
    for (size_t i = 0; i < count; ++i) {
      std::snprintf(unit, sizeof unit, ";x-param%zu=%zu", i, i * 7);
      s += unit;
    }
    s += "\r\n";
  }
  return s;
}

uint64_t RunBuilding(size_t shape, size_t count, const std::string& input) {
  sdp::ISdpEncoder* e = NewEncoder();
  if (!e) return 0;
  uint64_t result = 0;
  char name[32];
  char value[32];
  if (shape >= 4) {
    // Parsed on the encoder's own decoder side, which Encode hands out.
    e->SetOriginAddress("192.0.2.9", 9);
    // This first Encode only serves to obtain the decoder; the one inside Written produces the
    // measured text.
    sdp::ISdpDecoder* side = e->Encode();
    if (side && side->Parse(input.data(), static_cast<uint32_t>(input.size()))) {
      if (shape == 6) {
        if (sdp::ISdpMediaInfoEncoder* m = e->GetMediaEncoderAt(0))
          m->RemoveEveryAttribute("candidate", 9);
      }
      result = Written(e);
    }
  } else if (sdp::ISdpMediaInfoEncoder* m = StartDescription(e)) {
    for (size_t i = 0; i < count; ++i) {
      const int valueLen = Unit(name, value, shape == 2 ? "user" : "x-attr", i);
      switch (shape) {
      case 0:
        m->AddAttribute(name, value, Len(name), valueLen);
        break;
      case 1:
        e->AddAttribute(name, value, Len(name), valueLen);
        break;
      case 2:
        e->AddEmail(name, Len(name));
        break;
      default:
        // Shape 3 adds to the section from StartDescription: count = 1000 gives 1001 sections when
        // each AddMedia succeeds.
        if (sdp::ISdpMediaInfoEncoder* more = e->AddMedia())
          more->AddAttribute("rtpmap", "0 PCMU/8000", 6, 11);
        break;
      }
    }
    result = Written(e);
  }
  // Reached after a failed parse or start too, with result still 0.
  e->Release();
  return result;
}

} // namespace pxbench
