// Hexadecimal decoding of decoder configurations (the config format
// parameter of MPEG-4 audio and video).
//
// Digits 0-9, a-f and A-F only; any other character in the pairs decoded
// (white space, a sign, a NUL) fails the decode with 0. Exactly byteCount
// pairs are decoded, so an odd trailing nibble - and anything after the pairs
// - is ignored. The bytes go into the caller's block in place: the block
// belongs to the caller's allocator, so it is never replaced or freed here.
// On a bad character the pairs before it may have been written.
#include "nettools/px_net_tools.h"

namespace px_net_tools {
namespace {

constexpr uint8_t kBadNibble = 0xFF;

struct HexTable {
  uint8_t value[256];
};

constexpr HexTable BuildHexTable() {
  HexTable t{};
  for (int i = 0; i < 256; ++i)
    t.value[i] = kBadNibble;
  for (int i = 0; i < 10; ++i)
    t.value['0' + i] = static_cast<uint8_t>(i);
  for (int i = 0; i < 6; ++i) {
    t.value['a' + i] = static_cast<uint8_t>(10 + i);
    t.value['A' + i] = static_cast<uint8_t>(10 + i);
  }
  return t;
}

constexpr HexTable kHex = BuildHexTable();

} // namespace

int32_t DecodeHex(const char* text, int32_t textLength, uint8_t** outBuffer, int32_t byteCount) {
  if (textLength < 0 || byteCount < 0) return -1;
  if (byteCount == 0) return 1; // nothing to decode
  if (!text || !outBuffer || !*outBuffer) return -1;
  if (static_cast<int64_t>(textLength) < 2 * static_cast<int64_t>(byteCount)) return -1;

  const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
  uint8_t* out = *outBuffer;
  for (int32_t i = 0; i < byteCount; ++i, s += 2) {
    const uint32_t hi = kHex.value[s[0]];
    const uint32_t lo = kHex.value[s[1]];
    if ((hi | lo) == kBadNibble || hi > 15 || lo > 15) return 0;
    out[i] = static_cast<uint8_t>((hi << 4) | lo);
  }
  return 1;
}

} // namespace px_net_tools
