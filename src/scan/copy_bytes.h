// A copy of a few bytes of a line without a call: the texts a parse keeps
// (names, values, addresses, a raw line) are mostly shorter than 64 bytes,
// for which a call to memcpy costs more than the copy itself.
#pragma once

#include <cstddef>
#include <cstring>

namespace px {

template <size_t N> inline void CopyChunk(char* dst, const char* src) {
  char chunk[N];
  std::memcpy(chunk, src, N);
  std::memcpy(dst, chunk, N);
}

// Copies n bytes between blocks that do not overlap, in moves of 16 bytes
// whose last one overlaps the one before it, or two overlapping moves of 2,
// 4 or 8 bytes: a line's text is short, and the loop costs less than a call.
// Every byte read lies among the n at src and every byte written among the n
// at dst.
inline void CopyBytesInline(char* dst, const char* src, size_t n) {
  if (n >= 16) {
    for (size_t i = 16; i < n; i += 16)
      CopyChunk<16>(dst + i - 16, src + i - 16);
    CopyChunk<16>(dst + n - 16, src + n - 16);
  } else if (n >= 8) {
    CopyChunk<8>(dst, src);
    CopyChunk<8>(dst + n - 8, src + n - 8);
  } else if (n >= 4) {
    CopyChunk<4>(dst, src);
    CopyChunk<4>(dst + n - 4, src + n - 4);
  } else if (n >= 2) {
    CopyChunk<2>(dst, src);
    CopyChunk<2>(dst + n - 2, src + n - 2);
  } else if (n == 1) {
    dst[0] = src[0];
  }
}

} // namespace px
