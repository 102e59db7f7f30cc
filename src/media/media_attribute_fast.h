// The one-pair a= line read without leaving registers: the walks that find
// where such a line's name and text end, the copy of its bytes, and
// CSdpMediaAttributeField::TryCreateOnePair, which the section parser calls
// inline for each a= line (every line it declines goes to CreateAtLine).
// Internal to the media attribute field and the section parser.
#pragma once

#include "media/media_attribute_field.h"
#include "media/media_attribute_scan.h"
#include "frame/sdp_arena.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace px {
namespace attr_scan {

// True when the four bytes at p spell "fmtp" in any letter case. Each of its
// bytes is a letter, and setting bit 5 turns a capital into its small
// letter while it turns no other byte into a small letter.
inline bool IsFmtpWord(const char* p) {
  uint32_t word;
  uint32_t fmtp;
  std::memcpy(&word, p, sizeof word);
  std::memcpy(&fmtp, "fmtp", sizeof fmtp);
  return (word | 0x20202020u) == fmtp;
}

#if defined(__SSE2__)
// The bytes of sixteen that end a line's names and values, as lane masks and
// as a bit per byte: the line stops (NUL, CR, LF), the separators (':' and
// '=') and the stops of an fmtp value (blank, TAB and ';').
inline __m128i LineStopMask(__m128i v) {
  return _mm_or_si128(
      _mm_or_si128(_mm_cmpeq_epi8(v, _mm_setzero_si128()), _mm_cmpeq_epi8(v, _mm_set1_epi8('\r'))),
      _mm_cmpeq_epi8(v, _mm_set1_epi8('\n')));
}
inline __m128i SeparatorMask(__m128i v) {
  return _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(':')), _mm_cmpeq_epi8(v, _mm_set1_epi8('=')));
}
inline __m128i ParamStopMask(__m128i v) {
  return _mm_or_si128(
      _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\t'))),
      _mm_cmpeq_epi8(v, _mm_set1_epi8(';')));
}
inline unsigned LaneBits(__m128i mask) { return static_cast<unsigned>(_mm_movemask_epi8(mask)); }
inline unsigned LineStopBits(__m128i v) { return LaneBits(LineStopMask(v)); }
#endif

// The first line stop among the bytes of p from i up to n, or n.
[[gnu::always_inline]] inline size_t LineStopFrom(const char* p, size_t i, size_t n) {
#if defined(__SSE2__)
  for (; i + 16 <= n; i += 16) {
    const unsigned stops = LineStopBits(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)));
    if (stops != 0) return i + static_cast<size_t>(__builtin_ctz(stops));
  }
  while (i < n && p[i] != '\0' && !IsLineEnd(p[i]))
    ++i;
  return i;
#else
  return i + px::FindLineStop(p + i, n - i);
#endif
}

// Where a one-pair line ends, from its name on: the name runs to the first
// ':', '=' or line stop (NUL, CR, LF), the line to the first line stop.
struct LineShape {
  uint32_t nameLen;
  uint32_t lineLen;
};

// One walk finds both ends, sixteen bytes at a time where the processor has
// the vector compare: most names end within the first sixteen bytes, and
// from there on only the line stops are looked for. Everything is written
// out here, so that the one-pair path calls nothing.
[[gnu::always_inline]] inline LineShape ScanLineShape(const char* name, uint32_t rest) {
  size_t i = 0;
#if defined(__SSE2__)
  for (; i + 16 <= rest; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(name + i));
    const unsigned stops = LineStopBits(v);
    const unsigned seps = LaneBits(SeparatorMask(v));
    // The separators before the first stop (all of them when there is none).
    const unsigned named = seps & ((stops & (0u - stops)) - 1u);
    if (named != 0) {
      const size_t nameLen = i + static_cast<size_t>(__builtin_ctz(named));
      const size_t lineLen = stops != 0 ? i + static_cast<size_t>(__builtin_ctz(stops))
                                        : LineStopFrom(name, i + 16, rest);
      return LineShape{static_cast<uint32_t>(nameLen), static_cast<uint32_t>(lineLen)};
    }
    if (stops != 0) {
      const size_t nameLen = i + static_cast<size_t>(__builtin_ctz(stops));
      return LineShape{static_cast<uint32_t>(nameLen), static_cast<uint32_t>(nameLen)};
    }
  }
#else
  i = px::FindFirstOf<'\0', '\r', '\n', ':', '='>(name, rest);
  if (i != rest && (name[i] == ':' || name[i] == '=')) {
    return LineShape{static_cast<uint32_t>(i),
                     static_cast<uint32_t>(LineStopFrom(name, i + 1, rest))};
  }
#endif
  for (; i < rest; ++i) {
    const char c = name[i];
    if (c == '\0' || IsLineEnd(c)) break;
    if (c == ':' || c == '=') {
      return LineShape{static_cast<uint32_t>(i),
                       static_cast<uint32_t>(LineStopFrom(name, i + 1, rest))};
    }
  }
  return LineShape{static_cast<uint32_t>(i), static_cast<uint32_t>(i)};
}

} // namespace attr_scan
} // namespace px

// The common line, "a=<name>" or "a=<name>:<value>" with a value that is not
// quoted and a name that does not open an fmtp line, gives exactly one pair:
// the name runs to the first ':', '=' or line stop, the value from there to
// the line stop. Such a line is scanned in one walk and its block written
// directly into the arena's current block.
[[gnu::always_inline]] inline CSdpMediaAttributeField*
CSdpMediaAttributeField::TryCreateOnePair(const px::SdpAllocHooks& hooks, px::SdpArena* arena,
                                          char*& pos, uint32_t& bytesLeft) {
  using namespace px::attr_scan;
  char* const p = pos;
  const uint32_t left = bytesLeft;
  if (left < 3 || (kClasses.of[static_cast<unsigned char>(p[2])] & kNoNameStart)) return nullptr;
  char* const name = p + 2;
  const uint32_t rest = left - 2;
  // A name of four bytes or more that begins with "fmtp": its bytes are
  // none of the stops that would end the name before them.
  if (rest >= 4 && IsFmtpWord(name)) return nullptr;

  // The cursor ends after the name, or after the value when a separator
  // follows the name; the copy runs to the end of a value that is not empty.
  const LineShape shape = ScanLineShape(name, rest);
  const uint32_t nameLen = shape.nameLen;
  const uint32_t lineLen = shape.lineLen;
  // A separator ends the name when the line goes on after it; the value is
  // what follows the separator. A quote can only open a value that is not
  // empty (after it comes a stop, or the text ends), and the blank before a
  // quote is the value's first byte.
  const uint32_t valueLen = nameLen != lineLen ? lineLen - nameLen - 1 : 0;
  if (valueLen != 0 && name[nameLen] == ':') {
    const char* after = name + nameLen + 1;
    if (after[0] == '"' || (after[0] == ' ' && valueLen >= 2 && after[1] == '"')) return nullptr;
  }
  const bool hasValue = valueLen != 0;
  const uint32_t textLen = hasValue ? lineLen : nameLen;

  // In the document's parse copy, which lives as long as the tree, the
  // pair's texts stay where they are when the line ends in an LF or a CR LF:
  // NULs go over the separator and the line end's first byte, and the cursor
  // steps over the line end, as the section loop would next. The field then
  // takes no copy of the line (most of an a= line's storage otherwise).
  const uint32_t after = rest - lineLen;
  const uint32_t endLen = after >= 1 && name[lineLen] == '\n'                                ? 1
                          : after >= 2 && name[lineLen] == '\r' && name[lineLen + 1] == '\n' ? 2
                                                                                             : 0;
  if (endLen != 0 && arena && arena->KeepsText(name)) {
    void* record = nullptr;
    CSdpMediaAttributeField* field =
        px::CreateObjectWithTailInCurrentBlock<CSdpMediaAttributeField>(
            arena, hooks, sizeof(px::SdpPair), &record);
    if (!field) return nullptr;
    field->m_pairs.AdoptOnePairInPlace(record, name, nameLen, lineLen);
    field->m_parsed = true;
    pos = name + lineLen + endLen;
    bytesLeft = after - endLen;
    return field;
  }

  void* tail = nullptr;
  CSdpMediaAttributeField* field =
      static_cast<size_t>(textLen) > px::SdpPairSpans::kSizeMax - sizeof(px::SdpPair) - 1
          ? nullptr
          : px::CreateObjectWithTailInCurrentBlock<CSdpMediaAttributeField>(
                arena, hooks, sizeof(px::SdpPair) + textLen + 1, &tail);
  if (!field) return nullptr;
  field->FillOne(tail, name, nameLen, lineLen);
  pos = name + lineLen;
  bytesLeft = rest - lineLen;
  return field;
}

// Records the one pair of a line and the copy of its text in the field's
// tail.
inline void CSdpMediaAttributeField::FillOne(void* tail, const char* name, uint32_t nameLen,
                                             uint32_t lineLen) {
  m_pairs.AdoptOnePairLine(tail, name, nameLen, lineLen);
  m_parsed = true;
}
