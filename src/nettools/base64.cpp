// Base64 decoding of parameter sets (H.264/H.265 sprop-* format parameters).
//
// What is accepted: the RFC 4648 standard alphabet A-Z a-z 0-9 + / only. The
// URL-safe alphabet ('-', '_'), white space, line breaks, NUL and every other
// byte make the text undecodable (false): parameter sets come from a single
// fmtp token, where such characters mean a damaged or hostile value.
// Padding is not needed: a final group of 2 or 3 characters gives 1 or 2
// bytes, and a single leftover character is no whole byte (false). Canonical
// '=' padding at the very end (a length that is a multiple of 4) is accepted
// as well; a '=' anywhere else is a bad character. Unused low bits of the last
// character are ignored, as most encoders leave them zero anyway.
//
// The output size is known from the length before any byte is written, so a
// room that is too small is refused without writing. A bad character is found
// while decoding: the groups before it may then have been written (within
// the room), and the count is left unchanged.
//
// DecodeBase64AnyAlphabet is the same decoder with the URL-safe alphabet of
// RFC 4648 section 5 ('-' for 62, '_' for 63) accepted beside the standard
// one, even mixed in one text: some cameras write their parameter sets so,
// and a tolerant reading takes them.
#include "nettools/px_net_tools.h"

#include <cstddef>

namespace px_net_tools {
namespace {

constexpr uint8_t kBad = 0xFF;

struct Base64Table {
  uint8_t value[256];
};

constexpr Base64Table BuildBase64Table(bool urlSafeToo) {
  Base64Table t{};
  for (int i = 0; i < 256; ++i)
    t.value[i] = kBad;
  const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (int i = 0; i < 64; ++i)
    t.value[static_cast<unsigned char>(alphabet[i])] = static_cast<uint8_t>(i);
  if (urlSafeToo) {
    t.value[static_cast<unsigned char>('-')] = 62;
    t.value[static_cast<unsigned char>('_')] = 63;
  }
  return t;
}

constexpr Base64Table kBase64 = BuildBase64Table(false);
constexpr Base64Table kBase64AnyAlphabet = BuildBase64Table(true);

template <const Base64Table& kTable>
bool Decode(const char* text, uint64_t textLength, uint8_t* out, int32_t* inOutLength);

} // namespace

bool DecodeBase64(const char* text, uint64_t textLength, uint8_t* out, int32_t* inOutLength) {
  return Decode<kBase64>(text, textLength, out, inOutLength);
}

bool DecodeBase64AnyAlphabet(const char* text, uint64_t textLength, uint8_t* out,
                             int32_t* inOutLength) {
  return Decode<kBase64AnyAlphabet>(text, textLength, out, inOutLength);
}

namespace {

template <const Base64Table& kTable>
bool Decode(const char* text, uint64_t textLength, uint8_t* out, int32_t* inOutLength) {
  const auto Sextet = [](unsigned char c) -> uint32_t { return kTable.value[c]; };
  if (!inOutLength || *inOutLength < 0) return false;
  if (textLength == 0) {
    *inOutLength = 0;
    return true;
  }
  if (!text) return false;
  // Even with padding, every group but the last gives 3 bytes: a text that
  // could never fit is refused before a byte of it is read.
  if (textLength / 4 > static_cast<uint64_t>(*inOutLength) / 3 + 1) return false;

  uint64_t n = textLength;
  if (n % 4 == 0 && text[n - 1] == '=') {
    --n;
    if (text[n - 1] == '=') --n;
  }
  const uint64_t tail = n % 4;
  if (tail == 1) return false; // six bits make no byte
  const uint64_t groups = n / 4;
  const uint64_t needed = groups * 3 + (tail == 0 ? 0 : tail - 1);
  if (needed > static_cast<uint64_t>(*inOutLength)) return false;
  if (needed != 0 && !out) return false;

  const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
  uint8_t* d = out;
  for (uint64_t g = 0; g < groups; ++g, s += 4, d += 3) {
    const uint32_t a = Sextet(s[0]), b = Sextet(s[1]), c = Sextet(s[2]), e = Sextet(s[3]);
    if ((a | b | c | e) & 0x80u) return false;
    const uint32_t v = (a << 18) | (b << 12) | (c << 6) | e;
    d[0] = static_cast<uint8_t>(v >> 16);
    d[1] = static_cast<uint8_t>(v >> 8);
    d[2] = static_cast<uint8_t>(v);
  }
  if (tail != 0) {
    const uint32_t a = Sextet(s[0]), b = Sextet(s[1]);
    const uint32_t c = tail == 3 ? Sextet(s[2]) : 0;
    if ((a | b | c) & 0x80u) return false;
    const uint32_t v = (a << 18) | (b << 12) | (c << 6);
    d[0] = static_cast<uint8_t>(v >> 16);
    if (tail == 3) d[1] = static_cast<uint8_t>(v >> 8);
  }
  *inOutLength = static_cast<int32_t>(needed);
  return true;
}

} // namespace

} // namespace px_net_tools
