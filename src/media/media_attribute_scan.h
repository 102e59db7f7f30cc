// The line scanner that both ways of reading a media a= line share: the
// general ScanPairs, which every fast path of the factories falls back to
// and whose results they must equal, and the byte classes it steps with.
// Internal to the media attribute field's sources.
#pragma once

#include "fields/pair_list.h"
#include "scan/text_util.h"

#include <cstdint>

namespace px {
namespace attr_scan {

// Byte classes for the runs the scanner steps over, one table lookup per
// byte (the searches for a run's end look at eight bytes at a time).
constexpr uint8_t kParamStop = 1; // blanks and ';' separate format parameters
constexpr uint8_t kLineSpace = 2; // blanks before a name
// The bytes the fast paths leave to ScanPairs when a name would begin with
// them: the blanks it steps over, and the line stops that give no name.
constexpr uint8_t kNoNameStart = 4;
// The bytes that cannot stand before the '=' of "a=" for the fast paths:
// ScanPairs stops at a NUL, and an '=' there would be the first one.
constexpr uint8_t kNoLineType = 8;

struct ByteClasses {
  uint8_t of[256];
};

constexpr ByteClasses BuildByteClasses() {
  ByteClasses t{};
  t.of[static_cast<unsigned char>(';')] = kParamStop;
  t.of[static_cast<unsigned char>(' ')] = kParamStop | kLineSpace;
  t.of[static_cast<unsigned char>('\t')] = kParamStop | kLineSpace;
  t.of[static_cast<unsigned char>('\v')] = kLineSpace;
  t.of[static_cast<unsigned char>('\f')] = kLineSpace;
  for (const char c : {' ', '\t', '\v', '\f', '\0', '\r', '\n'})
    t.of[static_cast<unsigned char>(c)] |= kNoNameStart;
  t.of[static_cast<unsigned char>('=')] |= kNoLineType;
  t.of[0] |= kNoLineType;
  return t;
}

constexpr ByteClasses kClasses = BuildByteClasses();

inline bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// The number of bytes from p (at most n) of the classes in mask.
inline uint32_t SpanWhile(const char* p, uint32_t n, uint8_t mask) {
  uint32_t i = 0;
  while (i < n && (kClasses.of[static_cast<unsigned char>(p[i])] & mask))
    ++i;
  return i;
}

// A walk over the rest of the text that never passes its end: the counted
// end, or a NUL before it.
struct LineWalk {
  char* p;
  uint32_t left;
  bool fmtp = false; // the line's first name began with "fmtp": a format's parameters

  bool AtEnd() const { return left == 0 || *p == '\0'; }
  bool At(char c) const { return !AtEnd() && *p == c; }
  void Step(uint32_t n = 1) {
    p += n;
    left -= n;
  }
};

// Scans the a= line at p: steps over the text up to the first '=' and then
// hands each pair, in line order, to visit. Returns the cursor after the
// pairs (on the CR or LF that ended the line, or at the end of the text),
// with fmtp set when the line was split into format parameters.
template <class Visit> LineWalk ScanPairs(char* p, uint32_t left, Visit&& visit) {
  LineWalk w{p, left};

  while (!w.AtEnd() && *w.p != '=')
    w.Step();
  if (!w.AtEnd()) w.Step();

  // Once a name beginning with "fmtp" was read, the rest of the line is split
  // into format parameters.
  bool fmtp = false;
  if (w.At('\n')) return w;
  while (!w.AtEnd() && *w.p != '\r') {
    w.Step(SpanWhile(w.p, w.left, kLineSpace));

    const char* name = w.p;
    if (fmtp) {
      // A parameter without value ("dtx" in "96 dtx;stereo=1") ends at the
      // ';' that separates it from the next; ';' and blanks after it are
      // stepped over, and an empty name there gives no pair.
      w.Step(static_cast<uint32_t>(px::FindFirstOf<'\0', '\r', '\n', ':', '=', ';'>(w.p, w.left)));
      if (w.At(';')) {
        const size_t nameLen = static_cast<size_t>(w.p - name);
        w.Step(SpanWhile(w.p, w.left, kParamStop));
        if (nameLen != 0) visit(px::SdpPairSpan{name, nameLen, nullptr, 0});
        if (w.At('\n')) break;
        continue;
      }
    } else {
      w.Step(static_cast<uint32_t>(px::FindFirstOf<'\0', '\r', '\n', ':', '='>(w.p, w.left)));
    }
    const size_t nameLen = static_cast<size_t>(w.p - name);
    if (!fmtp && nameLen >= 4 && px::IsPrefixOfLower(name, 4, "fmtp")) fmtp = true;

    const char* value = nullptr;
    size_t valueLen = 0;
    bool emptyValue = false; // a separator, and nothing after it
    if (w.At(':') || w.At('=')) {
      const bool colon = *w.p == ':';
      w.Step();
      const char* afterSeparator = w.p;
      // Only the first ':' or '=' of a pair separates; a=control:trackID=1
      // keeps "trackID=1" whole.
      // A quoted value (a=label:"my show") runs from its opening quote to a
      // closing quote that ends its line; a value whose quote does not close
      // that way (a=title:"Camera 1, a=title:"say "hi" twice") is an ordinary
      // value, so no value runs past its line and no pair is made of its rest.
      bool quoted = false;
      if (colon && (w.At('"') || (w.At(' ') && w.left >= 2 && w.p[1] == '"'))) {
        const uint32_t skip = *w.p == '"' ? 1 : 2;
        const char* q = w.p + skip;
        uint32_t qLeft = w.left - skip;
        while (qLeft != 0 && *q != '\0' && *q != '"' && !IsLineEnd(*q)) {
          ++q;
          --qLeft;
        }
        if (qLeft >= 2 && *q == '"' && IsLineEnd(q[1])) {
          quoted = true;
          valueLen = static_cast<size_t>(q + 1 - afterSeparator);
          w.Step(static_cast<uint32_t>(valueLen));
          value = afterSeparator;
        }
      }
      if (!quoted && fmtp) {
        w.Step(
            static_cast<uint32_t>(px::FindFirstOf<'\0', '\r', '\n', '\t', ' ', ';'>(w.p, w.left)));
        valueLen = static_cast<size_t>(w.p - afterSeparator);
        if (valueLen != 0) {
          value = afterSeparator;
          w.Step(SpanWhile(w.p, w.left, kParamStop));
        }
        emptyValue = valueLen == 0;
      } else if (!quoted) {
        w.Step(static_cast<uint32_t>(px::FindLineStop(w.p, w.left)));
        valueLen = static_cast<size_t>(w.p - afterSeparator);
        if (valueLen != 0) value = afterSeparator;
        emptyValue = valueLen == 0;
      }
    }

    visit(px::SdpPairSpan{name, nameLen, value, valueLen, emptyValue});

    if (w.At('\n')) break;
  }
  w.fmtp = fmtp;
  return w;
}

// Records every pair of the line in block: from the spans kept by the first
// scan, or by a second scan when the line had more pairs than they hold.
inline void FillBlock(px::SdpPairBlock& block, const px::SdpPairSpans& spans, char* p,
                      uint32_t left) {
  if (spans.AllKept()) {
    for (size_t i = 0; i < spans.Count(); ++i)
      block.Add(spans[i]);
    return;
  }
  ScanPairs(p, left, [&block](const px::SdpPairSpan& span) { block.Add(span); });
}

} // namespace attr_scan
} // namespace px
