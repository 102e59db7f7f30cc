// The one-pair a= line read without leaving registers: the copy of its
// bytes, and CSdpMediaAttributeLine::TryCreateOnePair, which the section
// parser calls inline for each a= line (every line it declines goes to
// CreateAtLine); the walk that finds where such a line's name and text end
// is px::ScanLineShape. Internal to the media attribute line and field and
// the section parser.
#pragma once

#include "media/media_attribute_line.h"
#include "media/media_attribute_scan.h"
#include "frame/sdp_arena.h"
#include "scan/byte_scan.h"

#include <cstdint>
#include <cstring>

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

} // namespace attr_scan
} // namespace px

// The common line, "a=<name>" or "a=<name>:<value>" with a value that is not
// quoted and a name that does not open an fmtp line, gives exactly one pair:
// the name runs to the first ':', '=' or line stop, the value from there to
// the line stop. Such a line is scanned in one walk and its block written
// directly into the arena's current block.
template <class T>
[[gnu::always_inline]] inline T*
CSdpMediaAttributeLine::TryCreateOnePairAs(const px::SdpAllocHooks& hooks, px::SdpArena* arena,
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
  const px::LineShape shape = px::ScanLineShape(name, rest);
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
  // steps over the line end, as the section loop would next. The line then
  // takes no copy of the line (most of an a= line's storage otherwise).
  const uint32_t after = rest - lineLen;
  const uint32_t endLen = after >= 1 && name[lineLen] == '\n'                                ? 1
                          : after >= 2 && name[lineLen] == '\r' && name[lineLen + 1] == '\n' ? 2
                                                                                             : 0;
  if (endLen != 0 && arena && arena->KeepsText(name)) {
    void* record = nullptr;
    T* made =
        px::CreateObjectWithTailInCurrentBlock<T>(arena, hooks, sizeof(px::SdpPairRecord), &record);
    if (!made) return nullptr;
    CSdpMediaAttributeLine* field = made;
    field->m_pairs.AdoptOnePairInPlace(record, name, nameLen, lineLen);
    made->MarkParsed();
    pos = name + lineLen + endLen;
    bytesLeft = after - endLen;
    return made;
  }

  void* tail = nullptr;
  T* made =
      static_cast<size_t>(textLen) > px::SdpPairSpans::kSizeMax - sizeof(px::SdpPairRecord) - 1
          ? nullptr
          : px::CreateObjectWithTailInCurrentBlock<T>(
                arena, hooks, sizeof(px::SdpPairRecord) + textLen + 1, &tail);
  if (!made) return nullptr;
  static_cast<CSdpMediaAttributeLine*>(made)->m_pairs.AdoptOnePairLine(tail, name, nameLen,
                                                                       lineLen);
  made->MarkParsed();
  pos = name + lineLen;
  bytesLeft = rest - lineLen;
  return made;
}

inline CSdpMediaAttributeLine*
CSdpMediaAttributeLine::TryCreateOnePair(const px::SdpAllocHooks& owner, px::SdpArena* arena,
                                         char*& pos, uint32_t& bytesLeft) {
  return TryCreateOnePairAs<CSdpMediaAttributeLine>(owner, arena, pos, bytesLeft);
}
