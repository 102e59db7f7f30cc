#include "media/encoding_names.h"

#include "scan/text_util.h"

#include <cstring>

namespace px {
namespace {

struct EncodingName {
  const char* name;
  int32_t code;
};

// The names and their codes. 0 to 34 are the static payload types of RFC
// 3551 (the lower one where it gives two); G711 and MOTION-JPEG share the
// codes of PCMU and JPEG, T.140 that of T140. A name is compared as a whole,
// so the order does not matter; no two names may be equal.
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

// Candidates per first byte, so that a name is compared only with the few
// names that begin with its first letter: the names for byte b are
// order[first[b]] .. order[first[b + 1] - 1]. A letter's two cases share
// one list, hence room for every name twice.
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

constexpr bool SameName(size_t a, size_t b) {
  if (kDispatch.length[a] != kDispatch.length[b]) return false;
  for (size_t k = 0; k < kDispatch.length[a]; ++k) {
    if (kDispatch.lower[a][k] != kDispatch.lower[b][k]) return false;
  }
  return true;
}

constexpr bool NamesDistinct() {
  for (size_t a = 0; a < kNameCount; ++a) {
    for (size_t b = a + 1; b < kNameCount; ++b) {
      if (SameName(a, b)) return false;
    }
  }
  return true;
}
static_assert(NamesDistinct(), "every name of the table stands once");

constexpr bool NamesFitTheirRoom() {
  for (size_t i = 0; i < kNameCount; ++i) {
    if (kDispatch.length[i] < 1 || kDispatch.length[i] > kMaxNameLen) return false;
  }
  return true;
}
static_assert(NamesFitTheirRoom(), "every name has one to kMaxNameLen bytes");

constexpr uint64_t CodeBitsBelow96() {
  uint64_t bits = 0;
  for (size_t i = 0; i < kNameCount; ++i) {
    if (kNames[i].code >= 96) continue;
    if (kNames[i].code >= 64) return 0; // no room in the word
    bits |= uint64_t{1} << kNames[i].code;
  }
  return bits;
}
static_assert(CodeBitsBelow96() == kStaticCodeBits, "kStaticCodeBits holds the codes below 96");

} // namespace

int32_t LookupEncodingName(const char* name, size_t n) {
  if (!name || n == 0 || n > kMaxNameLen) return kNoEncoding;
  const unsigned char b = static_cast<unsigned char>(name[0]);
  for (size_t j = kDispatch.first[b]; j < kDispatch.first[b + 1]; ++j) {
    const size_t i = kDispatch.order[j];
    if (kDispatch.length[i] != n) continue;
    // A NUL differs from every name byte, so it never passes for one.
    size_t k = 1;
    while (k < n && AsciiLower(name[k]) == kDispatch.lower[i][k])
      ++k;
    if (k == n) return kNames[i].code;
  }
  return kNoEncoding;
}

EncodingNameSpan FindEncodingName(const char* text, size_t n) {
  size_t i = 0;
  while (i < n && IsAsciiDigit(text[i]))
    ++i;
  while (i < n && IsCSpace(text[i]))
    ++i;
  const size_t start = i;
  while (i < n && text[i] != '/' && text[i] != '\0')
    ++i;
  return EncodingNameSpan{start, i - start};
}

int32_t LookupEncodingId(const char* text, size_t n) {
  if (!text) return kNoEncoding;
  const EncodingNameSpan name = FindEncodingName(text, n);
  return LookupEncodingName(text + name.start, name.length);
}

int32_t LookupEncodingId(const char* text) {
  if (!text) return kNoEncoding;
  return LookupEncodingId(text, std::strlen(text));
}

} // namespace px
