// The factories of media a= lines, for the section's parsed lines
// (CSdpMediaAttributeLine) and the full fields (CSdpMediaAttributeField)
// alike, with the fast paths for the two common shapes of a line (one pair,
// and an fmtp parameter list). Each falls back to ScanPairs
// (media_attribute_scan.h) where it cannot be sure.
#include "media/media_attribute_field.h"
#include "media/media_attribute_line.h"

#include "media/media_attribute_fast.h"
#include "media/media_attribute_scan.h"
#include "scan/copy_bytes.h"
#include "scan/sdp_results.h"
#include "scan/text_util.h"

#include <cstring>
#include <utility>

using namespace px::attr_scan;

namespace {

// The offsets of one pair's name and value from the start of a line's
// first name (a value never starts there, so 0 marks a pair without one).
struct PairPlace {
  uint32_t name;
  uint32_t nameLen;
  uint32_t value;
  uint32_t valueLen;
  bool emptyValue; // a separator, and nothing after it
};

// The most pairs the fmtp scan keeps; a longer line goes to ScanPairs.
constexpr size_t kFmtpPairsMax = 16;

// Points each of the count pairs at its name and value in text, each ended
// by a NUL over the byte after it: its separator or a stop, part of no other
// name or value (or the line end's first byte, or the copy's terminator).
// Inlined into both of its callers, so that each keeps its own loop.
[[gnu::always_inline]] inline void PairsAtPlaces(px::SdpPairRecord* pairs, const PairPlace* places,
                                                 size_t count, char* text) {
  for (size_t k = 0; k < count; ++k) {
    const PairPlace& place = places[k];
    text[place.name + place.nameLen] = '\0';
    char* value = nullptr;
    if (place.value) {
      value = text + place.value;
      value[place.valueLen] = '\0';
    }
    pairs[k] = px::SdpPairRecord::Of(text + place.name, value, place.nameLen, place.emptyValue);
  }
}

// The first byte from i up to n that ends an fmtp name (a line stop, ':',
// '=' or ';') or an fmtp value (a line stop, a blank or ';'), or n.
template <bool kValue>
[[gnu::always_inline]] inline uint32_t FmtpStopFrom(const char* p, uint32_t i, uint32_t n) {
  for (; i + 16 <= n; i += 16) {
    // One set per kind of stop, so that one compare pass gives all of them.
    const px::ByteBlock v = px::ByteBlock::Load(p + i);
    const unsigned stops =
        kValue ? v.Of<'\0', '\r', '\n', ' ', '\t', ';'>() : v.Of<'\0', '\r', '\n', ':', '=', ';'>();
    if (stops != 0) return i + px::LowestBit(stops);
  }
  for (; i < n; ++i) {
    const char c = p[i];
    if (c == '\0' || IsLineEnd(c) || c == ';') break;
    if (kValue ? (c == ' ' || c == '\t') : (c == ':' || c == '=')) break;
  }
  return i;
}

// The first byte from i up to n whose class is not in mask, or n.
[[gnu::always_inline]] inline uint32_t SkipFrom(const char* p, uint32_t i, uint32_t n,
                                                uint8_t mask) {
  while (i < n && (kClasses.of[static_cast<unsigned char>(p[i])] & mask))
    ++i;
  return i;
}

// Where an fmtp parameter that starts at i ends: its name (at a line stop,
// ':', '=' or ';'), its value (at a line stop, a blank or ';') when the name
// ends at a separator, and the blanks and ';' after a value that is not
// empty. One vector compare finds all three when the pair lies within
// sixteen bytes; otherwise the searches go on from there.
struct FmtpPairEnds {
  uint32_t name;
  uint32_t value; // the name's end when no separator follows it
  uint32_t next;  // after the stops that follow a value that is not empty
};

[[gnu::always_inline]] inline FmtpPairEnds FmtpPairFrom(const char* p, uint32_t i, uint32_t n) {
  uint32_t name = i;
  if (i + 16 <= n) {
    const px::ByteBlock v = px::ByteBlock::Load(p + i);
    const unsigned line = px::LineStopBits(v);
    const unsigned seps = px::SeparatorBits(v);
    const unsigned names = line | seps | v.Of<';'>();
    if (names == 0) {
      name = FmtpStopFrom<false>(p, i + 16, n);
    } else {
      const unsigned at = px::LowestBit(names);
      name = i + at;
      if (!((seps >> at) & 1u)) return FmtpPairEnds{name, name, name};
      const unsigned stops = px::ParamStopBits(v);
      // The value stops after the separator (bit 15 at most is the
      // separator's, so the shift stays within the word).
      const unsigned after = (line | stops) & ~((2u << at) - 1u);
      if (after == 0) {
        const uint32_t value = FmtpStopFrom<true>(p, i + 16, n);
        return FmtpPairEnds{name, value, SkipFrom(p, value, n, kParamStop)};
      }
      const unsigned valueAt = px::LowestBit(after);
      // The run of blanks and ';' from there: the first byte of another
      // kind, or the end of the sixteen bytes, where the run may go on.
      const unsigned nextAt = valueAt + px::LowestBit(~(stops >> valueAt));
      const uint32_t next = nextAt < 16 ? i + nextAt : SkipFrom(p, i + 16, n, kParamStop);
      return FmtpPairEnds{name, i + valueAt, next};
    }
  } else {
    name = FmtpStopFrom<false>(p, i, n);
  }
  if (name == n || (p[name] != ':' && p[name] != '=')) return FmtpPairEnds{name, name, name};
  const uint32_t value = FmtpStopFrom<true>(p, name + 1, n);
  return FmtpPairEnds{name, value, SkipFrom(p, value, n, kParamStop)};
}

} // namespace

CSdpMediaAttributeField* CSdpMediaAttributeField::Create(px::SdpResourceCallback getRc, char** pos,
                                                         uint32_t* bytesLeft) {
  return Create(px::ResolveAllocHooks(getRc), pos, bytesLeft);
}

CSdpMediaAttributeField* CSdpMediaAttributeField::Create(const px::SdpAllocHooks& hooks, char** pos,
                                                         uint32_t* bytesLeft, px::SdpArena* arena) {
  if (CheckCursor(pos, bytesLeft) != 1) return nullptr;
  const char* p = *pos;
  if (*bytesLeft < 2 || p[1] != '=' ||
      (kClasses.of[static_cast<unsigned char>(p[0])] & kNoLineType))
    return CreateFromScanAs<CSdpMediaAttributeField>(hooks, pos, bytesLeft, arena);
  return CreateAtLineAs<CSdpMediaAttributeField>(hooks, pos, bytesLeft, arena);
}

CSdpMediaAttributeLine* CSdpMediaAttributeLine::CreateAtLine(const px::SdpAllocHooks& owner,
                                                             char** pos, uint32_t* bytesLeft,
                                                             px::SdpArena* arena) {
  return CreateAtLineAs<CSdpMediaAttributeLine>(owner, pos, bytesLeft, arena);
}

// A one-pair line whose block fits the arena's current block is made by
// TryCreateOnePair (media_attribute_fast.h); every other line comes here: an
// fmtp line goes to CreateFmtp, a one-pair line that needs a new block to
// CreateOne, and every other line (blanks before the name, a quoted value, a
// first '=' elsewhere) to ScanPairs, which gives the same pairs for these.
template <class T>
T* CSdpMediaAttributeLine::CreateAtLineAs(const px::SdpAllocHooks& hooks, char** pos,
                                          uint32_t* bytesLeft, px::SdpArena* arena) {
  if (T* made = TryCreateOnePairAs<T>(hooks, arena, *pos, *bytesLeft)) return made;
  char* const p = *pos;
  const uint32_t left = *bytesLeft;
  if (left < 3 || (kClasses.of[static_cast<unsigned char>(p[2])] & kNoNameStart))
    return CreateFromScanAs<T>(hooks, pos, bytesLeft, arena);
  char* const name = p + 2;
  const uint32_t rest = left - 2;
  if (rest >= 4 && IsFmtpWord(name)) return CreateFmtpAs<T>(hooks, pos, bytesLeft, arena);
  const px::LineShape shape = px::ScanLineShape(name, rest);
  const uint32_t valueLen = shape.nameLen != shape.lineLen ? shape.lineLen - shape.nameLen - 1 : 0;
  if (valueLen != 0 && name[shape.nameLen] == ':') {
    const char* after = name + shape.nameLen + 1;
    if (after[0] == '"' || (after[0] == ' ' && valueLen >= 2 && after[1] == '"')) {
      return CreateFromScanAs<T>(hooks, pos, bytesLeft, arena);
    }
  }
  return CreateOneAs<T>(hooks, pos, bytesLeft, arena, shape.nameLen, shape.lineLen);
}

template <class T>
T* CSdpMediaAttributeLine::CreateOneAs(const px::SdpAllocHooks& hooks, char** pos,
                                       uint32_t* bytesLeft, px::SdpArena* arena, uint32_t nameLen,
                                       uint32_t lineLen) {
  char* const name = *pos + 2;
  const size_t textLen = lineLen > nameLen + 1 ? lineLen : nameLen;
  // Beyond a size_t the general scanner gives no field either.
  if (textLen > px::SdpPairSpans::kSizeMax - sizeof(px::SdpPairRecord) - 1) return nullptr;
  void* tail = nullptr;
  T* made =
      px::CreateObjectWithTailIn<T>(arena, hooks, sizeof(px::SdpPairRecord) + textLen + 1, &tail);
  if (!made) return nullptr;
  static_cast<CSdpMediaAttributeLine*>(made)->m_pairs.AdoptOnePairLine(tail, name, nameLen,
                                                                       lineLen);
  made->MarkParsed();
  *pos = name + lineLen;
  *bytesLeft -= 2 + lineLen;
  return made;
}

// An fmtp line, "a=fmtp<...>" followed by parameters of which none is quoted,
// scanned as ScanPairs would scan it: (name, format), then one pair per
// parameter, names running to ':', '=' or a line stop, values to a blank,
// ';' or a line stop, each value followed by the blanks and ';' after it.
// The places of up to kFmtpPairsMax pairs are kept, and the block is written
// from them. A quoted value or a longer line goes to ScanPairs.
template <class T>
T* CSdpMediaAttributeLine::CreateFmtpAs(const px::SdpAllocHooks& hooks, char** pos,
                                        uint32_t* bytesLeft, px::SdpArena* arena) {
  char* const line = *pos + 2;
  const uint32_t n = *bytesLeft - 2;
  PairPlace places[kFmtpPairsMax];
  size_t count = 0;
  uint32_t i = 0; // the first byte of a name, then the cursor
  for (;;) {
    const FmtpPairEnds ends = FmtpPairFrom(line, i, n);
    if (ends.value == ends.name && ends.name != n && line[ends.name] == ';') {
      // A parameter without value ends at ';' (the first name, read before
      // the line is known to be an fmtp line, does not: ScanPairs reads it);
      // the ';' and blanks after it are stepped over, and an empty name
      // there gives no pair.
      if (count == 0) return CreateFromScanAs<T>(hooks, pos, bytesLeft, arena);
      if (ends.name != i) places[count++] = PairPlace{i, ends.name - i, 0, 0, false};
      i = SkipFrom(line, ends.name, n, kParamStop);
    } else {
      PairPlace& place = places[count++];
      place = PairPlace{i, ends.name - i, 0, 0, false};
      i = ends.name;
      if (ends.value == i) break; // a line stop, or the end of the text, ended the name
      const uint32_t value = i + 1;
      if (line[i] == ':' && value < n &&
          (line[value] == '"' ||
           (line[value] == ' ' && n - value >= 2 && line[value + 1] == '"'))) {
        return CreateFromScanAs<T>(hooks, pos, bytesLeft, arena);
      }
      i = ends.value;
      if (i != value) {
        place.value = value;
        place.valueLen = i - value;
        i = ends.next;
      } else {
        place.emptyValue = true;
      }
    }
    if (i == n) break;
    // Usually the next name begins here; a line stop ends the pairs, and
    // blanks before a name are stepped over.
    if (kClasses.of[static_cast<unsigned char>(line[i])] & kNoNameStart) {
      if (line[i] == '\0' || IsLineEnd(line[i])) break;
      i = SkipFrom(line, i, n, kLineSpace);
    }
    if (count == kFmtpPairsMax) return CreateFromScanAs<T>(hooks, pos, bytesLeft, arena);
  }

  const PairPlace& last = places[count - 1];
  const size_t textLen = last.value ? last.value + last.valueLen : last.name + last.nameLen;
  const size_t records = count * sizeof(px::SdpPairRecord);
  if (textLen > px::SdpPairSpans::kSizeMax - records - 1) return nullptr;
  // In the document's parse copy, a line that ends in an LF or a CR LF keeps
  // its names and values where they are, as a one-pair line does: NULs over
  // the byte after each (a separator, or the line end's first byte), and the
  // cursor steps over the line end.
  const uint32_t endLen = i < n && line[i] == '\n'                              ? 1
                          : i + 1 < n && line[i] == '\r' && line[i + 1] == '\n' ? 2
                                                                                : 0;
  if (endLen != 0 && arena && arena->KeepsText(line)) {
    void* recordTail = nullptr;
    T* made = px::CreateObjectWithTailIn<T>(arena, hooks, records, &recordTail);
    if (!made) return nullptr;
    CSdpMediaAttributeLine* field = made;
    px::SdpPairRecord* pairs = static_cast<px::SdpPairRecord*>(recordTail);
    field->m_pairs.AdoptIntoEmpty(pairs, count);
    field->m_fmtpPairs = static_cast<uint32_t>(count);
    made->MarkParsed();
    PairsAtPlaces(pairs, places, count, line);
    *pos = line + i + endLen;
    *bytesLeft = n - i - endLen;
    return made;
  }
  void* tail = nullptr;
  T* made = px::CreateObjectWithTailInCurrentBlock<T>(arena, hooks, records + textLen + 1, &tail);
  if (!made) {
    // A new block, or a block from the hooks without an arena.
    made = px::CreateObjectWithTailIn<T>(arena, hooks, records + textLen + 1, &tail);
    if (!made) return nullptr;
  }
  CSdpMediaAttributeLine* field = made;
  px::SdpPairRecord* pairs = static_cast<px::SdpPairRecord*>(tail);
  char* text = static_cast<char*>(tail) + records;
  field->m_pairs.AdoptIntoEmpty(pairs, count);
  field->m_fmtpPairs = static_cast<uint32_t>(count);
  made->MarkParsed();
  px::CopyBytesInline(text, line, textLen);
  text[textLen] = '\0';
  PairsAtPlaces(pairs, places, count, text);
  *pos = line + i;
  *bytesLeft = n - i;
  return made;
}

template <class T>
T* CSdpMediaAttributeLine::CreateFromScanAs(const px::SdpAllocHooks& hooks, char** pos,
                                            uint32_t* bytesLeft, px::SdpArena* arena) {
  px::SdpPairSpans spans;
  const LineWalk end =
      ScanPairs(*pos, *bytesLeft, [&spans](const px::SdpPairSpan& span) { spans.Add(span); });
  const size_t blockBytes = spans.BlockBytes();
  if (spans.Count() != 0 && blockBytes == 0) return nullptr;
  // In the document's parse copy, a line that ends in an LF or a CR LF keeps
  // its names and values where they are, as the quicker paths' lines do.
  const uint32_t endLen = end.left >= 1 && end.p[0] == '\n'                       ? 1
                          : end.left >= 2 && end.p[0] == '\r' && end.p[1] == '\n' ? 2
                                                                                  : 0;
  if (endLen != 0 && spans.Count() != 0 && arena && arena->KeepsText(*pos)) {
    return CreateInPlaceAs<T>(hooks, pos, bytesLeft, arena, spans, end.fmtp, end.p + endLen);
  }

  void* tail = nullptr;
  T* made = px::CreateObjectWithTailIn<T>(arena, hooks, blockBytes, &tail);
  if (!made) return nullptr;
  CSdpMediaAttributeLine* field = made;
  if (spans.Count() != 0) {
    px::SdpPairBlock block(tail, spans, false); // names end at a NUL
    FillBlock(block, spans, *pos, *bytesLeft);
    field->m_pairs.AdoptIntoEmpty(block.Items(), block.Count());
  }
  field->m_fmtpPairs = end.fmtp ? static_cast<uint32_t>(field->m_pairs.size()) : 0;
  made->MarkParsed();
  *pos = end.p;
  *bytesLeft = end.left;
  return made;
}

template <class T>
T* CSdpMediaAttributeLine::CreateInPlaceAs(const px::SdpAllocHooks& hooks, char** pos,
                                           uint32_t* bytesLeft, px::SdpArena* arena,
                                           const px::SdpPairSpans& spans, bool fmtp, char* after) {
  // Only the records take room (a long fmtp line's copy was as large as the
  // line); the spans' bytes are the parse copy's own.
  const size_t count = spans.Count();
  if (count > px::SdpPairSpans::kSizeMax / sizeof(px::SdpPairRecord)) return nullptr;
  void* tail = nullptr;
  T* made = px::CreateObjectWithTailIn<T>(arena, hooks, count * sizeof(px::SdpPairRecord), &tail);
  if (!made) return nullptr;
  px::SdpPairRecord* records = static_cast<px::SdpPairRecord*>(tail);
  char* const text = *pos;
  size_t next = 0;
  // The NUL after a name or value goes over its separator or stop, which the
  // scan has passed when it hands over the span (or which is the line end
  // the scan stops at): a second scan of a long line reads none of them.
  const auto add = [text, records, &next](const px::SdpPairSpan& span) {
    char* name = text + (span.name - text);
    name[span.nameLen] = '\0';
    char* value = nullptr;
    if (span.value) {
      value = text + (span.value - text);
      value[span.valueLen] = '\0';
    }
    records[next++] = px::SdpPairRecord::Of(name, value, static_cast<uint32_t>(span.nameLen),
                                            !value && span.emptyValue);
  };
  if (spans.AllKept()) {
    for (size_t i = 0; i < count; ++i)
      add(spans[i]);
  } else {
    ScanPairs(text, *bytesLeft, add);
  }
  CSdpMediaAttributeLine* line = made;
  line->m_pairs.AdoptIntoEmpty(records, next);
  line->m_fmtpPairs = fmtp ? static_cast<uint32_t>(next) : 0;
  made->MarkParsed();
  *bytesLeft -= static_cast<uint32_t>(after - text);
  *pos = after;
  return made;
}
