// The table of known encoding names and the lookup that turns the text of an
// rtpmap value into an encoding identifier (SdpEncodingId).
//
// The name is looked for at every position of the text, not only at the start
// of the encoding name: "96 H264/90000" and "XH264" both give 96. The first
// position at which any name matches decides, and at one position the table
// order decides, which is why every longer name ("H264-SVC", "AMR-WB",
// "MPA-ROBUST", "JPEG2000", "H263-1998") stands before the name it begins with.
#pragma once

#include <cstddef>
#include <cstdint>

namespace px {

// The encoding identifier found in the NUL-terminated text; 255 when text is
// null or empty or no known name occurs in it. Letter case is ignored.
int32_t LookupEncodingId(const char* text);

// The same on the first n bytes of text, stopping early at a NUL: no name is
// compared past either end.
int32_t LookupEncodingId(const char* text, size_t n);

// The same on the n bytes at text, which the caller has found to hold no NUL
// (the rtpmap parse, which bounds its value by the first NUL anyway): every
// one of them may be read, so names are compared several bytes at a time.
int32_t LookupEncodingIdNoNul(const char* text, size_t n);

// For the first byte of each name (a letter, whose low five bits are the
// same in both cases), the low five bits of the bytes that follow it in some
// name: a position whose two bytes are not among them begins no name, so
// most positions are ruled out with one look-up. A byte that is no letter
// shares its five bits with a letter, which only lets a position on to the
// full compare.
struct EncodingPairs {
  uint32_t of[32];
};
extern const EncodingPairs kEncodingPairs;

inline bool MayBeginEncodingName(char first, char second) {
  const unsigned a = static_cast<unsigned char>(first) & 31u;
  const unsigned b = static_cast<unsigned char>(second) & 31u;
  return (kEncodingPairs.of[a] >> b) & 1u;
}

// The code of the name that begins at text[pos], 255 when none does; pos + 1
// is less than n and the n bytes hold no NUL.
int32_t EncodingIdAt(const char* text, size_t n, size_t pos);

// LookupEncodingIdNoNul for a caller that has found the letters among the n
// bytes (1 to 64) already: bit p of letters is set for every letter at
// text[p] (a bit at another byte does no harm). Only those positions are
// tried, since every name begins with a letter; inline, so that most of them
// cost the pair look-up alone.
inline int32_t LookupEncodingIdAt(const char* text, size_t n, uint64_t letters) {
  // A name has two bytes at least, so none begins at the last byte.
  letters &= (uint64_t{1} << (n - 1)) - 1;
  while (letters != 0) {
    const size_t pos = static_cast<size_t>(__builtin_ctzll(letters));
    letters &= letters - 1;
    if (!MayBeginEncodingName(text[pos], text[pos + 1])) continue;
    const int32_t code = EncodingIdAt(text, n, pos);
    if (code != 255) return code;
  }
  return 255;
}

} // namespace px
