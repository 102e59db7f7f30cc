#include "media/encoding_names.h"

#include "parse/text_util.h"

#include <limits>

namespace px {
namespace {

struct EncodingName {
  const char* name;
  int32_t code;
};

// The names in the order they are tried. 0 to 34 are the static payload types
// of RFC 3551 (the lower one where it gives two); G711 and MOTION-JPEG share
// the codes of PCMU and JPEG. Every name that begins with another name stands
// before it, or the shorter one would always win at the same position.
constexpr EncodingName kNames[] = {
    {"telephone-event", 101}, // 1
    {"PCMU", 0},              // 2
    {"GSM", 3},               // 3
    {"G723", 4},              // 4
    {"DVI4", 5},              // 5
    {"LPC", 7},               // 6
    {"PCMA", 8},              // 7
    {"L8", 110},              // 8
    {"L16", 10},              // 9
    {"QCELP", 12},            // 10
    {"G728", 15},             // 11
    {"G711", 0},              // 12
    {"G722", 9},              // 13
    {"MP4A-LATM", 100},       // 14
    {"MPEG4-GENERIC", 99},    // 15
    {"MP4V-ES", 106},         // 16
    {"H263-1998", 115},       // 17
    {"H263-2000", 116},       // 18
    {"H263", 34},             // 19
    {"JPEG2000", 113},        // 20
    {"MOTION-JPEG", 26},      // 21
    {"JPEG", 26},             // 22
    {"H264-SVC", 97},         // 23
    {"H264-MVC", 98},         // 24
    {"H265", 125},            // 25
    {"H264", 96},             // 26
    {"MP1S", 102},            // 27
    {"MP2T", 33},             // 28
    {"MP2P", 103},            // 29
    {"MPV", 32},              // 30
    {"MPA-ROBUST", 114},      // 31
    {"MPA", 14},              // 32
    {"AMR-WB", 108},          // 33
    {"AMR", 107},             // 34
    {"AC3", 112},             // 35
    {"VC1", 105},             // 36
    {"VORBIS", 104},          // 37
    {"iLBC", 111},            // 38
    {"speex", 109},           // 39
    {"x-wma-pf", 117},        // 40
    {"x-wmv-pf", 118},        // 41
    {"x-asf-pf", 119},        // 42
    {"x-avi", 120},           // 43
    {"x-mkv", 121},           // 44
    {"x-mp4", 122},           // 45
    {"x-flv", 123},           // 46
    {"x-quicktime", 124},     // 47
    {"T.140", 128},           // 48
    {"T140", 128},            // 49
    {"X-PX-User-Data", 127},  // 50
};
constexpr size_t kNameCount = sizeof(kNames) / sizeof(kNames[0]);
static_assert(kNameCount == 50, "the table holds 50 names");

constexpr size_t kMaxNameLen = 15; // "telephone-event"
constexpr int32_t kNoEncoding = 255;

constexpr char LowerAt(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// Candidates per first byte, so that a position is compared only with the
// few names that can start there: the names for byte b are
// order[first[b]] .. order[first[b + 1] - 1], in table order. A letter's two
// cases share one list, hence room for every name twice.
struct Dispatch {
  uint8_t first[257];
  uint8_t order[2 * kNameCount];
  uint8_t length[kNameCount];
  char lower[kNameCount][kMaxNameLen + 1];
};

constexpr Dispatch BuildDispatch() {
  Dispatch d{};
  for (size_t i = 0; i < kNameCount; ++i) {
    size_t n = 0;
    while (kNames[i].name[n] != '\0') {
      d.lower[i][n] = LowerAt(kNames[i].name[n]);
      ++n;
    }
    d.length[i] = static_cast<uint8_t>(n);
  }
  size_t used = 0;
  for (int b = 0; b < 256; ++b) {
    d.first[b] = static_cast<uint8_t>(used);
    for (size_t i = 0; i < kNameCount; ++i) {
      if (d.lower[i][0] == LowerAt(static_cast<char>(b))) d.order[used++] = static_cast<uint8_t>(i);
    }
  }
  d.first[256] = static_cast<uint8_t>(used);
  return d;
}

constexpr Dispatch kDispatch = BuildDispatch();

// The first character already matched. A NUL in the text differs from every
// name character, so the compare stops there and never reads beyond it.
inline bool RestMatches(const char* p, const char* lowerName, size_t len) {
  for (size_t k = 1; k < len; ++k) {
    if (AsciiLower(p[k]) != lowerName[k]) return false;
  }
  return true;
}

} // namespace

int32_t LookupEncodingId(const char* text, size_t n) {
  if (!text) return kNoEncoding;
  for (size_t pos = 0; pos < n && text[pos] != '\0'; ++pos) {
    const unsigned char b = static_cast<unsigned char>(text[pos]);
    const size_t left = n - pos;
    for (size_t j = kDispatch.first[b]; j < kDispatch.first[b + 1]; ++j) {
      const size_t i = kDispatch.order[j];
      const size_t len = kDispatch.length[i];
      if (len <= left && RestMatches(text + pos, kDispatch.lower[i], len)) return kNames[i].code;
    }
  }
  return kNoEncoding;
}

int32_t LookupEncodingId(const char* text) {
  return LookupEncodingId(text, std::numeric_limits<size_t>::max());
}

} // namespace px
