#include "media/encoding_names.h"

#include "parse/text_util.h"

#include <cstring>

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
constexpr size_t kWordLen = 8;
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

// True when the name b begins with the name a (letter case ignored).
constexpr bool BeginsWith(size_t b, size_t a) {
  if (kDispatch.length[a] > kDispatch.length[b]) return false;
  for (size_t k = 0; k < kDispatch.length[a]; ++k) {
    if (kDispatch.lower[a][k] != kDispatch.lower[b][k]) return false;
  }
  return true;
}

constexpr bool LongerNamesFirst() {
  for (size_t a = 0; a < kNameCount; ++a) {
    for (size_t b = a + 1; b < kNameCount; ++b) {
      if (BeginsWith(b, a)) return false;
    }
  }
  return true;
}
// All the names that match at one position equal the text there, so each
// begins with the shorter ones: the table order picks the longest of them.
// Any other order that tries a name before every name it begins with picks
// the same one, which lets the names most descriptions carry go first.
static_assert(LongerNamesFirst(), "a name stands before every name it begins with");

// The first character already matched. A NUL in the text differs from every
// name character, so the compare stops there and never reads beyond it.
inline bool RestMatches(const char* p, const char* lowerName, size_t len) {
  for (size_t k = 1; k < len; ++k) {
    if (AsciiLower(p[k]) != lowerName[k]) return false;
  }
  return true;
}

// The name that begins at pos, compared byte by byte.
inline int32_t BytewiseMatchAt(const char* text, size_t n, size_t pos) {
  const unsigned char b = static_cast<unsigned char>(text[pos]);
  const size_t left = n - pos;
  for (size_t j = kDispatch.first[b]; j < kDispatch.first[b + 1]; ++j) {
    const size_t i = kDispatch.order[j];
    const size_t len = kDispatch.length[i];
    if (len <= left && RestMatches(text + pos, kDispatch.lower[i], len)) return kNames[i].code;
  }
  return kNoEncoding;
}

// The byte-wise search, for texts that may hold a NUL or are too short for
// the word compare below.
int32_t LookupBytewise(const char* text, size_t n) {
  for (size_t pos = 0; pos < n && text[pos] != '\0'; ++pos) {
    const int32_t code = BytewiseMatchAt(text, n, pos);
    if (code != kNoEncoding) return code;
  }
  return kNoEncoding;
}

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define PX_ENCODING_WORDS 1

// The same search eight text bytes at a time, on a span of at least eight
// bytes that holds no NUL. Byte k of a word is the text byte at offset k.
//
// Every name begins with a letter, so only the positions of letters are
// tried. A name is compared as a word: where the name has a letter, the
// text byte with bit 0x20 set equals the lower-case letter exactly when the
// text byte is that letter in either case; every other byte must be equal
// as it is. So the text matches when (text | fold) & mask == lower, where
// mask keeps the name's bytes and fold holds 0x20 under its letters. A name
// longer than a word is compared once more on the word that ends where the
// name ends (the two words overlap).
struct NameSlot {
  uint64_t lower;
  uint64_t fold;
  uint64_t mask;
  uint64_t tailLower; // the name's last eight bytes, when it is longer than eight
  uint64_t tailFold;
  uint32_t length;
  int32_t code;
};

// The byte classes of the first two name bytes: 0 for a byte that no name
// has there, else one class per character (both cases of a letter share
// one). A position is compared only with the names whose first two bytes
// are those of the text, in table order.
constexpr size_t ClassCount(size_t at) {
  bool seen[256] = {};
  size_t count = 1;
  for (const EncodingName& e : kNames) {
    const unsigned char c = static_cast<unsigned char>(LowerAt(e.name[at]));
    if (!seen[c]) ++count;
    seen[c] = true;
  }
  return count;
}
constexpr size_t kFirstClasses = ClassCount(0);
constexpr size_t kSecondClasses = ClassCount(1);

struct WordDispatch {
  uint8_t firstClass[256];
  uint8_t secondClass[256];
  // The slots for the classes c0, c1: slot[first[k]] .. slot[first[k + 1] - 1]
  // where k = c0 * kSecondClasses + c1.
  uint8_t first[kFirstClasses * kSecondClasses + 1];
  NameSlot slot[kNameCount];
};

constexpr uint64_t ByteAt(char c, size_t k) {
  return static_cast<uint64_t>(static_cast<unsigned char>(c)) << (8 * k);
}
constexpr uint64_t FoldAt(char c, size_t k) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ? ByteAt(0x20, k) : 0;
}

constexpr void AssignClasses(uint8_t (&classOf)[256], size_t at) {
  size_t used = 1;
  for (const EncodingName& e : kNames) {
    const char c = LowerAt(e.name[at]);
    const unsigned char lower = static_cast<unsigned char>(c);
    if (classOf[lower] != 0) continue;
    classOf[lower] = static_cast<uint8_t>(used);
    if (c >= 'a' && c <= 'z')
      classOf[static_cast<unsigned char>(c - 32)] = static_cast<uint8_t>(used);
    ++used;
  }
}

// The names that most descriptions carry: they and the names that begin with
// them are tried before the other names with the same first two bytes
// ("H264" would otherwise come after six other "H2" names).
constexpr const char* kCommonFirst[] = {"H264", "H265"};
constexpr size_t kCommonCount = sizeof kCommonFirst / sizeof kCommonFirst[0];

constexpr size_t TryRank(size_t i) {
  size_t family = kCommonCount;
  for (size_t c = kCommonCount; c-- > 0;) {
    size_t k = 0;
    while (kCommonFirst[c][k] != '\0' && LowerAt(kCommonFirst[c][k]) == kDispatch.lower[i][k])
      ++k;
    if (kCommonFirst[c][k] == '\0') family = c;
  }
  return family * kNameCount + i;
}

// The names in the order the word compare tries them.
struct TriedOrder {
  size_t name[kNameCount];
};

constexpr TriedOrder BuildTriedOrder() {
  TriedOrder t{};
  for (size_t i = 0; i < kNameCount; ++i) {
    size_t at = i;
    for (; at > 0 && TryRank(t.name[at - 1]) > TryRank(i); --at)
      t.name[at] = t.name[at - 1];
    t.name[at] = i;
  }
  return t;
}

constexpr TriedOrder kTried = BuildTriedOrder();

constexpr bool TriedLongerFirst() {
  for (size_t p = 0; p < kNameCount; ++p) {
    for (size_t q = p + 1; q < kNameCount; ++q) {
      if (BeginsWith(kTried.name[q], kTried.name[p])) return false;
    }
  }
  return true;
}
static_assert(TriedLongerFirst(), "the word compare tries a name before every name it begins with");

constexpr WordDispatch BuildWordDispatch() {
  WordDispatch d{};
  AssignClasses(d.firstClass, 0);
  AssignClasses(d.secondClass, 1);
  size_t used = 0;
  for (size_t k = 0; k < kFirstClasses * kSecondClasses; ++k) {
    d.first[k] = static_cast<uint8_t>(used);
    for (size_t t = 0; t < kNameCount; ++t) {
      const size_t i = kTried.name[t];
      const char* name = kNames[i].name;
      const size_t key = d.firstClass[static_cast<unsigned char>(name[0])] * kSecondClasses +
                         d.secondClass[static_cast<unsigned char>(name[1])];
      if (key != k) continue;
      const size_t n = kDispatch.length[i];
      NameSlot& s = d.slot[used++];
      s.length = static_cast<uint32_t>(n);
      s.code = kNames[i].code;
      for (size_t b = 0; b < n && b < kWordLen; ++b) {
        s.lower |= ByteAt(LowerAt(name[b]), b);
        s.fold |= FoldAt(name[b], b);
        s.mask |= ByteAt('\xff', b);
      }
      if (n > kWordLen) {
        for (size_t b = 0; b < kWordLen; ++b) {
          s.tailLower |= ByteAt(LowerAt(name[n - kWordLen + b]), b);
          s.tailFold |= FoldAt(name[n - kWordLen + b], b);
        }
      }
    }
  }
  d.first[kFirstClasses * kSecondClasses] = static_cast<uint8_t>(used);
  return d;
}

constexpr WordDispatch kWords = BuildWordDispatch();
static_assert(kWords.first[kFirstClasses * kSecondClasses] == kNameCount, "every name has a slot");

constexpr bool EveryNameBeginsWithLetter() {
  for (const EncodingName& e : kNames) {
    if (FoldAt(e.name[0], 0) == 0) return false;
  }
  return true;
}
static_assert(EveryNameBeginsWithLetter(), "only the positions of letters are tried");

constexpr bool EveryNameHasTwoBytes() {
  for (const EncodingName& e : kNames) {
    if (e.name[0] == '\0' || e.name[1] == '\0') return false;
  }
  return true;
}
static_assert(EveryNameHasTwoBytes(), "the first two bytes pick the names");

inline uint64_t LoadWord(const char* p) {
  uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// The high bit of every byte of v that is an ASCII letter: with 0x20 set,
// a letter and only a letter lies in 'a'..'z'. The sums stay within their
// byte, so no byte disturbs its neighbour.
inline uint64_t LetterBytes(uint64_t v) {
  constexpr uint64_t kLow7 = 0x7f7f7f7f7f7f7f7full;
  constexpr uint64_t kHigh = 0x8080808080808080ull;
  const uint64_t folded = v | 0x2020202020202020ull;
  const uint64_t low = folded & kLow7;
  const uint64_t atLeastA = low + 0x1f1f1f1f1f1f1f1full; // high bit: low >= 'a'
  const uint64_t pastZ = low + 0x0505050505050505ull;    // high bit: low > 'z'
  return atLeastA & ~pastZ & ~folded & kHigh;
}

// The name that begins at pos, given the eight bytes from pos (those past
// the span as zero, which no name byte equals). Table order decides.
inline int32_t MatchAt(const char* text, size_t n, size_t pos, uint64_t head) {
  const size_t key =
      kWords.firstClass[head & 0xff] * kSecondClasses + kWords.secondClass[(head >> 8) & 0xff];
  for (size_t j = kWords.first[key]; j < kWords.first[key + 1]; ++j) {
    const NameSlot& s = kWords.slot[j];
    if (((head | s.fold) & s.mask) != s.lower) continue;
    if (s.length > kWordLen) {
      if (s.length > n - pos) continue;
      if ((LoadWord(text + pos + s.length - kWordLen) | s.tailFold) != s.tailLower) continue;
    }
    return s.code;
  }
  return kNoEncoding;
}

// The same without the pair filter, on a span of eight bytes at least.
inline int32_t WordMatchAt(const char* text, size_t n, size_t pos) {
  const uint64_t head = pos + kWordLen <= n
                            ? LoadWord(text + pos)
                            : LoadWord(text + n - kWordLen) >> (8 * (pos + kWordLen - n));
  return MatchAt(text, n, pos, head);
}

// The name that begins at pos, which has a byte after it within the span.
inline int32_t NameAt(const char* text, size_t n, size_t pos) {
  if (!MayBeginEncodingName(text[pos], text[pos + 1])) return kNoEncoding;
  return WordMatchAt(text, n, pos);
}

int32_t LookupWordwise(const char* text, size_t n) {
  size_t at = 0;
  for (;;) {
    // The word at `at`; the last one is the span's last eight bytes, of which
    // the positions already looked at are masked off, and so is the last
    // byte: every name has two bytes at least.
    const bool last = at + kWordLen >= n;
    const size_t base = last ? n - kWordLen : at;
    uint64_t letters = LetterBytes(LoadWord(text + base));
    if (last) letters &= (~uint64_t{0} << (8 * (at - base))) & 0x00ffffffffffffffull;
    while (letters != 0) {
      const size_t pos = base + static_cast<size_t>(__builtin_ctzll(letters)) / 8;
      letters &= letters - 1;
      const int32_t code = NameAt(text, n, pos);
      if (code != kNoEncoding) return code;
    }
    if (last) return kNoEncoding;
    at += kWordLen;
  }
}
#endif

constexpr EncodingPairs BuildEncodingPairs() {
  EncodingPairs t{};
  for (const EncodingName& e : kNames) {
    t.of[static_cast<unsigned char>(e.name[0]) & 31u] |=
        1u << (static_cast<unsigned char>(e.name[1]) & 31u);
  }
  return t;
}

} // namespace

const EncodingPairs kEncodingPairs = BuildEncodingPairs();

// Every lookup ends here, on the part of the text before its first NUL.
int32_t LookupEncodingIdNoNul(const char* text, size_t n) {
  if (!text) return kNoEncoding;
#if defined(PX_ENCODING_WORDS)
  if (n >= kWordLen) return LookupWordwise(text, n);
#endif
  return LookupBytewise(text, n);
}

int32_t EncodingIdAt(const char* text, size_t n, size_t pos) {
#if defined(PX_ENCODING_WORDS)
  if (n >= kWordLen) return WordMatchAt(text, n, pos);
#endif
  return BytewiseMatchAt(text, n, pos);
}

int32_t LookupEncodingId(const char* text, size_t n) {
  if (!text) return kNoEncoding;
  const void* nul = std::memchr(text, '\0', n);
  return LookupEncodingIdNoNul(text,
                               nul ? static_cast<size_t>(static_cast<const char*>(nul) - text) : n);
}

int32_t LookupEncodingId(const char* text) {
  if (!text) return kNoEncoding;
  return LookupEncodingIdNoNul(text, std::strlen(text));
}

} // namespace px
