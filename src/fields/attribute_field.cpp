#include "fields/attribute_field.h"

#include "scan/byte_scan.h"
#include "scan/copy_bytes.h"
#include "scan/sdp_cursor.h"
#include "scan/text_util.h"

#include <cstring>

namespace {
// White space inside a line (CR and LF end it).
bool IsLineBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

struct ScanEnd {
  char* p;
  uint32_t n;
  bool nulInName; // some name's span holds a NUL byte
  bool fmtp;      // the line was split into format parameters
};

// Scans the attribute line at p: steps past its '=' and hands each pair, in
// line order, to visit. Returns the cursor after the pairs.
template <class Visit> ScanEnd ScanPairs(char* p, uint32_t n, Visit&& visit) {
  px::SkipPastEquals(&p, &n);
  bool fmtp = false;
  bool nulInName = false;

  while (n > 0 && *p != '\r' && *p != '\n') {
    while (n > 0 && IsLineBlank(*p))
      px::Advance(&p, &n, 1);

    const char* name = p;
    // A NUL does not end a name, but it is noted: only then must the pair
    // block measure each name as a C string. In an fmtp line a parameter
    // without value ("dtx" in "a=1;dtx;b=2") ends at the ';' after it.
    uint32_t nameLen =
        static_cast<uint32_t>(fmtp ? px::FindFirstOf<'\0', '\r', '\n', ':', '=', ';'>(p, n)
                                   : px::FindFirstOf<'\0', '\r', '\n', ':', '='>(p, n));
    while (nameLen < n && p[nameLen] == '\0') {
      nulInName = true;
      ++nameLen;
      nameLen += static_cast<uint32_t>(
          fmtp ? px::FindFirstOf<'\0', '\r', '\n', ':', '=', ';'>(p + nameLen, n - nameLen)
               : px::FindFirstOf<'\0', '\r', '\n', ':', '='>(p + nameLen, n - nameLen));
    }
    px::Advance(&p, &n, nameLen);
    if (fmtp && n > 0 && *p == ';') {
      // The ';' and blanks after it are stepped over; an empty name there
      // gives no pair.
      while (n > 0 && (*p == ';' || IsLineBlank(*p)))
        px::Advance(&p, &n, 1);
      if (nameLen != 0) visit(px::SdpPairSpan{name, nameLen, nullptr, 0});
      continue;
    }
    const bool hasValue = n > 0 && (*p == ':' || *p == '=');
    // fmtp lines carry several parameters, one pair each, split at ';'. The
    // byte-by-byte comparison stops at the first byte for most names.
    if (!fmtp && px::StartsWithNoCase(name, nameLen, "fmtp", 4)) fmtp = true;

    const char* value = nullptr;
    uint32_t valueLen = 0;
    if (hasValue) {
      // No value runs past its line: a line cannot hold a CR or LF, so a
      // quote left open ends with its line like any other value. Only an
      // fmtp line (where a value ends at ';') tells a quoted value from
      // another: after a colon (after '=', as in name="x y", a quote is text
      // like any other), a value is quoted when the next quote after the
      // opening one ends the line, as in a section, and then keeps its ';'s.
      // The search stops at that quote or the line end, so no two searches
      // of a line cover the same bytes.
      const bool afterColon = *p == ':';
      px::Advance(&p, &n, 1);
      value = p;
      bool quoted = false;
      if (fmtp && afterColon && n >= 2 && (p[0] == '"' || (p[0] == ' ' && p[1] == '"'))) {
        const uint32_t from = p[0] == '"' ? 1 : 2;
        const uint32_t q =
            from + static_cast<uint32_t>(px::FindFirstOf<'"', '\r', '\n'>(p + from, n - from));
        quoted = q < n && p[q] == '"' && (q + 1 == n || p[q + 1] == '\r' || p[q + 1] == '\n');
        if (quoted) valueLen = q + 1;
      }
      if (!fmtp) {
        valueLen = static_cast<uint32_t>(px::FindLineEnd(p, n));
        px::Advance(&p, &n, valueLen);
      } else if (quoted) {
        px::Advance(&p, &n, valueLen);
      } else {
        valueLen = static_cast<uint32_t>(px::FindFirstOf<'\r', '\n', ';'>(p, n));
        px::Advance(&p, &n, valueLen);
        if (valueLen > 0) {
          while (n > 0 && (*p == ';' || IsLineBlank(*p)))
            px::Advance(&p, &n, 1);
        }
      }
    }

    visit(px::SdpPairSpan{name, nameLen, valueLen > 0 ? value : nullptr, valueLen,
                          hasValue && valueLen == 0});
  }
  return ScanEnd{p, n, nulInName, fmtp};
}

// Records every pair of the line in block: from the spans kept by the first
// scan, or by a second scan when the line had more pairs than they hold.
void FillBlock(px::SdpPairBlock& block, const px::SdpPairSpans& spans, char* p, uint32_t n) {
  if (spans.AllKept()) {
    for (size_t i = 0; i < spans.Count(); ++i)
      block.Add(spans[i]);
    return;
  }
  ScanPairs(p, n, [&block](const px::SdpPairSpan& span) { block.Add(span); });
}

// Where a one-pair line ends, from its name on (rest bytes of text): the name
// runs to the first ':', '=', CR or LF, and when a separator ended it, the
// line runs on to the first CR or LF. False when a NUL comes first in the
// name (ScanPairs then measures the names). Most names end within sixteen
// bytes; from there on only the line ends are looked for.
[[gnu::always_inline]] inline bool ScanOnePair(const char* name, uint32_t rest, uint32_t* nameLen,
                                               uint32_t* lineLen) {
  uint32_t i = 0;
  for (; i + 16 <= rest; i += 16) {
    const px::ByteBlock v = px::ByteBlock::Load(name + i);
    const unsigned ends = v.Of<'\r', '\n'>();
    const unsigned nul = v.Of<'\0'>();
    const unsigned seps = v.Of<':', '='>();
    const unsigned stops = ends | nul | seps;
    if (stops == 0) continue;
    const unsigned at = px::LowestBit(stops);
    if ((nul >> at) & 1u) return false;
    *nameLen = i + at;
    if ((ends >> at) & 1u) {
      *lineLen = i + at;
      return true;
    }
    // The line ends after the separator (bit 15 at most is the separator's,
    // so the shift stays within the word).
    const unsigned after = ends & ~((2u << at) - 1u);
    *lineLen = after != 0
                   ? i + px::LowestBit(after)
                   : i + 16 + static_cast<uint32_t>(px::FindLineEnd(name + i + 16, rest - i - 16));
    return true;
  }
  for (; i < rest; ++i) {
    const char c = name[i];
    if (c == '\0') return false;
    if (c == '\r' || c == '\n') break;
    if (c == ':' || c == '=') {
      *nameLen = i;
      *lineLen = i + 1 + static_cast<uint32_t>(px::FindLineEnd(name + i + 1, rest - i - 1));
      return true;
    }
  }
  *nameLen = i;
  *lineLen = i;
  return true;
}
} // namespace

CSdpAttributeField::CSdpAttributeField(px::SdpResourceCallback getRc)
    : CSdpAttributeField(px::ResolveAllocHooks(getRc)) {}

CSdpAttributeField::CSdpAttributeField(const px::SdpAllocHooks& hooks) : CSdpFieldBase(hooks) {
  m_isField = true;
}

CSdpAttributeField::~CSdpAttributeField() {
  if (m_store.OwnsAny(m_pairs)) m_store.Clear(m_pairs, *this);
}

CSdpAttributeField* CSdpAttributeField::Create(px::SdpResourceCallback getRc, char** pos,
                                               uint32_t* bytesLeft) {
  return Create(px::ResolveAllocHooks(getRc), pos, bytesLeft);
}

CSdpAttributeField* CSdpAttributeField::Create(const px::SdpAllocHooks& hooks, char** pos,
                                               uint32_t* bytesLeft, px::SdpArena* arena) {
  return CreateAs<CSdpAttributeField>(hooks, pos, bytesLeft, arena);
}

CSdpAttributeLine* CSdpAttributeLine::Create(const px::SdpAllocHooks& owner, char** pos,
                                             uint32_t* bytesLeft, px::SdpArena* arena) {
  return CreateAs<CSdpAttributeLine>(owner, pos, bytesLeft, arena);
}

template <class T>
T* CSdpAttributeLine::CreateOnePairAs(const px::SdpAllocHooks& hooks, char** pos,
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
  static_cast<CSdpAttributeLine*>(made)->m_pairs.AdoptOnePairLine(tail, name, nameLen, lineLen);
  made->MarkParsed();
  *pos = name + lineLen;
  *bytesLeft -= 2 + lineLen;
  return made;
}

template <class T>
T* CSdpAttributeLine::CreateAs(const px::SdpAllocHooks& hooks, char** pos, uint32_t* bytesLeft,
                               px::SdpArena* arena) {
  if (CSdpFieldBase::CheckCursor(pos, bytesLeft) != px::kSdpOk) return nullptr;
  // The common line, "a=<name>" or "a=<name>:<value>" with a name that does
  // not open an fmtp line, gives exactly one pair, its value (quoted or not)
  // running to the line end: it is scanned in one walk and its block written
  // directly. Every other line (blanks before the name, a NUL in it, an fmtp
  // line) goes to ScanPairs.
  char* const line = *pos;
  const uint32_t left = *bytesLeft;
  uint32_t nameLen = 0;
  uint32_t lineLen = 0;
  if (left >= 3 && line[1] == '=' && line[0] != '=' && !IsLineBlank(line[2]) && line[2] != '\r' &&
      line[2] != '\n' && ScanOnePair(line + 2, left - 2, &nameLen, &lineLen)) {
    const char* const name = line + 2;
    const uint32_t valueLen = nameLen != lineLen ? lineLen - nameLen - 1 : 0;
    const bool fmtp = nameLen != lineLen && px::StartsWithNoCase(name, nameLen, "fmtp");
    if (!fmtp) {
      // In the document's parse copy, a line that ends in an LF or a CR LF
      // keeps its name and value where they are (see the same path of a
      // section's a= lines, TryCreateOnePair): NULs over the separator and
      // the line end's first byte, and the cursor steps over the line end.
      char* const end = line + 2 + lineLen;
      const uint32_t after = left - 2 - lineLen;
      const uint32_t endLen = after >= 1 && end[0] == '\n'                     ? 1
                              : after >= 2 && end[0] == '\r' && end[1] == '\n' ? 2
                                                                               : 0;
      if (endLen != 0 && arena && arena->KeepsText(line)) {
        void* record = nullptr;
        T* made = px::CreateObjectWithTailInCurrentBlock<T>(arena, hooks, sizeof(px::SdpPairRecord),
                                                            &record);
        if (made) {
          static_cast<CSdpAttributeLine*>(made)->m_pairs.AdoptOnePairInPlace(record, line + 2,
                                                                             nameLen, lineLen);
          made->MarkParsed();
          *pos = end + endLen;
          *bytesLeft = after - endLen;
          return made;
        }
      }
      // Without an arena, or when its block is full, CreateOnePairAs
      // allocates: so nothing here calls out.
      const size_t textLen = valueLen != 0 ? lineLen : nameLen;
      void* tail = nullptr;
      T* made = textLen > px::SdpPairSpans::kSizeMax - sizeof(px::SdpPairRecord) - 1
                    ? nullptr
                    : px::CreateObjectWithTailInCurrentBlock<T>(
                          arena, hooks, sizeof(px::SdpPairRecord) + textLen + 1, &tail);
      if (!made) return CreateOnePairAs<T>(hooks, pos, bytesLeft, arena, nameLen, lineLen);
      static_cast<CSdpAttributeLine*>(made)->m_pairs.AdoptOnePairLine(tail, name, nameLen, lineLen);
      made->MarkParsed();
      *pos = line + 2 + lineLen;
      *bytesLeft = left - 2 - lineLen;
      return made;
    }
  }

  return CreateFromScanAs<T>(hooks, pos, bytesLeft, arena);
}

template <class T>
T* CSdpAttributeLine::CreateFromScanAs(const px::SdpAllocHooks& hooks, char** pos,
                                       uint32_t* bytesLeft, px::SdpArena* arena) {
  px::SdpPairSpans spans;
  const ScanEnd end =
      ScanPairs(*pos, *bytesLeft, [&spans](const px::SdpPairSpan& span) { spans.Add(span); });
  const size_t blockBytes = spans.BlockBytes();
  if (spans.Count() != 0 && blockBytes == 0) return nullptr;

  void* tail = nullptr;
  T* made = px::CreateObjectWithTailIn<T>(arena, hooks, blockBytes, &tail);
  if (!made) return nullptr;
  CSdpAttributeLine* field = made;
  if (spans.Count() != 0) {
    px::SdpPairBlock block(tail, spans, end.nulInName);
    FillBlock(block, spans, *pos, *bytesLeft);
    field->m_pairs.AdoptIntoEmpty(block.Items(), block.Count());
  }
  field->m_fmtpPairs = end.fmtp ? static_cast<uint32_t>(field->m_pairs.size()) : 0;
  made->MarkParsed();
  *pos = end.p;
  *bytesLeft = end.n;
  return made;
}

int32_t CSdpAttributeField::Parse(char** pos, uint32_t* bytesLeft) {
  if (CheckCursor(pos, bytesLeft) != px::kSdpOk) return px::kSdpMissingInput;
  px::SdpPairSpans spans;
  const ScanEnd end =
      ScanPairs(*pos, *bytesLeft, [&spans](const px::SdpPairSpan& span) { spans.Add(span); });

  if (spans.Count() == 0) {
    m_store.Clear(m_pairs, *this);
  } else {
    const size_t blockBytes = spans.BlockBytes();
    void* storage = blockBytes ? Alloc(blockBytes) : nullptr;
    if (!storage) return px::kSdpOutOfMemory;
    px::SdpPairBlock block(storage, spans, end.nulInName);
    FillBlock(block, spans, *pos, *bytesLeft);
    m_store.Adopt(m_pairs, *this, block.Items(), block.Count(), storage);
  }
  m_fmtpPairs = end.fmtp ? static_cast<uint32_t>(m_pairs.size()) : 0;
  m_parsed = true;
  *pos = end.p;
  *bytesLeft = end.n;
  return px::kSdpOk;
}

void CSdpAttributeField::SetPair(const char* name, const char* value, int32_t nameLen,
                                 int32_t valueLen) {
  if (!name || nameLen < 1) return;
  const bool hasValue = value && valueLen > 0;
  px::SdpPairRecord pair;
  if (!px::SdpPairStore::MakeOwnedPair(*this, name, static_cast<size_t>(nameLen),
                                       hasValue ? value : nullptr,
                                       hasValue ? static_cast<size_t>(valueLen) : 0, &pair)) {
    return;
  }
  // Always appended: a pair already held is never given up for a new one,
  // however its name compares with the new pair's name or value (the line
  // may say anything twice, and what it says first may be what a reader
  // looks up). Appending costs the same however many pairs the field holds.
  if (!m_store.Append(m_pairs, *this, pair)) px::SdpPairStore::Free(*this, pair);
}
