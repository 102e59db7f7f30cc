#include "media/media_attribute_field.h"

#include "parse/sdp_results.h"
#include "parse/text_util.h"

#include <cstring>
#include <utility>

namespace {

// Byte classes for the runs the scanner steps over, one table lookup per
// byte (the searches for a run's end look at eight bytes at a time).
constexpr uint8_t kParamStop = 1; // blanks and ';' separate format parameters
constexpr uint8_t kLineSpace = 2; // blanks before a name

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

  bool AtEnd() const { return left == 0 || *p == '\0'; }
  bool At(char c) const { return !AtEnd() && *p == c; }
  void Step(uint32_t n = 1) {
    p += n;
    left -= n;
  }
};

// Scans the a= line at p: steps over the text up to the first '=' and then
// hands each pair, in line order, to visit. Returns the cursor after the
// pairs (on the CR or LF that ended the line, or at the end of the text).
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
    w.Step(static_cast<uint32_t>(px::FindFirstOf<'\0', '\r', '\n', ':', '='>(w.p, w.left)));
    const size_t nameLen = static_cast<size_t>(w.p - name);
    if (!fmtp && nameLen >= 4 && px::IsPrefixOfLower(name, 4, "fmtp")) fmtp = true;

    const char* value = nullptr;
    size_t valueLen = 0;
    if (w.At(':') || w.At('=')) {
      const bool colon = *w.p == ':';
      w.Step();
      const char* afterSeparator = w.p;
      // Only the first ':' or '=' of a pair separates; a=control:trackID=1
      // keeps "trackID=1" whole.
      const bool quoted = colon && (w.At('"') || (w.At(' ') && w.left >= 2 && w.p[1] == '"'));
      if (quoted) {
        // The value runs to the first quote after the opening one, when
        // that quote ends a line (so a quoted value may span lines);
        // otherwise the pair has no value. Every search ends at the next
        // quote of the text, so the searches of a section never overlap.
        const uint32_t skip = *w.p == '"' ? 1 : 2;
        const char* q = w.p + skip;
        uint32_t qLeft = w.left - skip;
        while (qLeft != 0 && *q != '\0' && *q != '"') {
          ++q;
          --qLeft;
        }
        if (qLeft >= 2 && *q == '"' && IsLineEnd(q[1])) {
          valueLen = static_cast<size_t>(q + 1 - afterSeparator);
          w.Step(static_cast<uint32_t>(valueLen));
          value = afterSeparator;
        }
      } else if (fmtp) {
        w.Step(
            static_cast<uint32_t>(px::FindFirstOf<'\0', '\r', '\n', '\t', ' ', ';'>(w.p, w.left)));
        valueLen = static_cast<size_t>(w.p - afterSeparator);
        if (valueLen != 0) {
          value = afterSeparator;
          w.Step(SpanWhile(w.p, w.left, kParamStop));
        }
      } else {
        w.Step(static_cast<uint32_t>(px::FindLineStop(w.p, w.left)));
        valueLen = static_cast<size_t>(w.p - afterSeparator);
        if (valueLen != 0) value = afterSeparator;
      }
    }

    visit(px::SdpPairSpan{name, nameLen, value, valueLen});

    if (w.At('\n')) break;
  }
  return w;
}

// The common line, "a=<name>" or "a=<name>:<value>" with a value that is not
// quoted and a name that does not open an fmtp line, gives exactly one pair:
// the name runs to the first ':', '=' or line stop, the value from there to
// the line stop. Such a line is scanned here with two searches; false sends
// every other line (blanks before the name, an fmtp name, a quoted value, a
// first '=' elsewhere) to ScanPairs, which gives the same pair for these.
bool ScanSinglePair(char* p, uint32_t left, px::SdpPairSpan* span, LineWalk* end) {
  if (left < 3 || p[0] == '=' || p[0] == '\0' || p[1] != '=') return false;
  char* name = p + 2;
  const uint32_t rest = left - 2;
  const char first = name[0];
  if (first == '\0' || IsLineEnd(first) ||
      (kClasses.of[static_cast<unsigned char>(first)] & kLineSpace))
    return false;
  const uint32_t nameLen =
      static_cast<uint32_t>(px::FindFirstOf<'\0', '\r', '\n', ':', '='>(name, rest));
  if (nameLen >= 4 && px::IsPrefixOfLower(name, 4, "fmtp")) return false;
  *span = px::SdpPairSpan{name, nameLen, nullptr, 0};
  if (nameLen == rest || name[nameLen] == '\0' || IsLineEnd(name[nameLen])) {
    *end = LineWalk{name + nameLen, rest - nameLen};
    return true;
  }
  char* after = name + nameLen + 1;
  const uint32_t afterLeft = rest - nameLen - 1;
  if (name[nameLen] == ':' && afterLeft != 0 &&
      (after[0] == '"' || (after[0] == ' ' && afterLeft >= 2 && after[1] == '"'))) {
    return false;
  }
  const uint32_t valueLen = static_cast<uint32_t>(px::FindLineStop(after, afterLeft));
  if (valueLen != 0) {
    span->value = after;
    span->valueLen = valueLen;
  }
  *end = LineWalk{after + valueLen, afterLeft - valueLen};
  return true;
}

// Records every pair of the line in block: from the spans kept by the first
// scan, or by a second scan when the line had more pairs than they hold.
void FillBlock(px::SdpPairBlock& block, const px::SdpPairSpans& spans, char* p, uint32_t left) {
  if (spans.AllKept()) {
    for (size_t i = 0; i < spans.Count(); ++i)
      block.Add(spans[i]);
    return;
  }
  ScanPairs(p, left, [&block](const px::SdpPairSpan& span) { block.Add(span); });
}

} // namespace

CSdpMediaAttributeField::CSdpMediaAttributeField(px::SdpResourceCallback getRc)
    : CSdpMediaAttributeField(px::ResolveAllocHooks(getRc)) {}

CSdpMediaAttributeField::CSdpMediaAttributeField(const px::SdpAllocHooks& hooks)
    : CSdpFieldBase(hooks), m_pairs(*this) {}

CSdpMediaAttributeField::~CSdpMediaAttributeField() = default;

CSdpMediaAttributeField* CSdpMediaAttributeField::Create(px::SdpResourceCallback getRc, char** pos,
                                                         uint32_t* bytesLeft) {
  return Create(px::ResolveAllocHooks(getRc), pos, bytesLeft);
}

CSdpMediaAttributeField* CSdpMediaAttributeField::Create(const px::SdpAllocHooks& hooks, char** pos,
                                                         uint32_t* bytesLeft, px::SdpArena* arena) {
  if (CheckCursor(pos, bytesLeft) != 1) return nullptr;
  px::SdpPairSpan single;
  LineWalk end;
  if (!ScanSinglePair(*pos, *bytesLeft, &single, &end))
    return CreateFromScan(hooks, pos, bytesLeft, arena);

  // The block holds the one pair record and the copy of the line from the
  // name to the end of the value: the layout SdpPairBlock gives one pair.
  const char* textEnd =
      single.value ? single.value + single.valueLen : single.name + single.nameLen;
  const size_t textLen = static_cast<size_t>(textEnd - single.name);
  void* tail = nullptr;
  CSdpMediaAttributeField* field = px::CreateObjectWithTailIn<CSdpMediaAttributeField>(
      arena, hooks, sizeof(px::SdpPair) + textLen + 1, &tail);
  if (!field) return nullptr;
  px::SdpPair* pair = static_cast<px::SdpPair*>(tail);
  char* text = static_cast<char*>(tail) + sizeof(px::SdpPair);
  std::memcpy(text, single.name, textLen);
  text[textLen] = '\0';
  text[single.nameLen] = '\0'; // over the separator, when there is a value
  char* value = single.value ? text + (single.value - single.name) : nullptr;
  *pair = px::SdpPair{text, value, static_cast<uint32_t>(single.nameLen), false};
  field->m_pairs.Adopt(pair, 1, nullptr);
  field->m_parsed = true;
  *pos = end.p;
  *bytesLeft = end.left;
  return field;
}

CSdpMediaAttributeField* CSdpMediaAttributeField::CreateFromScan(const px::SdpAllocHooks& hooks,
                                                                 char** pos, uint32_t* bytesLeft,
                                                                 px::SdpArena* arena) {
  px::SdpPairSpans spans;
  const LineWalk end =
      ScanPairs(*pos, *bytesLeft, [&spans](const px::SdpPairSpan& span) { spans.Add(span); });
  const size_t blockBytes = spans.BlockBytes();
  if (spans.Count() != 0 && blockBytes == 0) return nullptr;

  void* tail = nullptr;
  CSdpMediaAttributeField* field =
      px::CreateObjectWithTailIn<CSdpMediaAttributeField>(arena, hooks, blockBytes, &tail);
  if (!field) return nullptr;
  if (spans.Count() != 0) {
    px::SdpPairBlock block(tail, spans, false); // names end at a NUL
    FillBlock(block, spans, *pos, *bytesLeft);
    field->m_pairs.Adopt(block.Items(), block.Count(), nullptr);
  }
  field->m_parsed = true;
  *pos = end.p;
  *bytesLeft = end.left;
  return field;
}

int32_t CSdpMediaAttributeField::Parse(char** pos, uint32_t* bytesLeft) {
  if (CheckCursor(pos, bytesLeft) != 1) return px::kSdpMissingInput;
  px::SdpPairSpans spans;
  const LineWalk end =
      ScanPairs(*pos, *bytesLeft, [&spans](const px::SdpPairSpan& span) { spans.Add(span); });

  if (spans.Count() != 0 && m_pairs.empty()) {
    const size_t blockBytes = spans.BlockBytes();
    void* storage = blockBytes ? Alloc(blockBytes) : nullptr;
    if (!storage) return px::kSdpOutOfMemory;
    px::SdpPairBlock block(storage, spans, false);
    FillBlock(block, spans, *pos, *bytesLeft);
    m_pairs.Adopt(block.Items(), block.Count(), storage);
  } else if (spans.Count() != 0) {
    // Appended to pairs the field already has: each pair takes a block of
    // its own.
    bool stored = true;
    auto append = [this, &stored](const px::SdpPairSpan& span) {
      if (!stored) return;
      px::SdpPair pair;
      if (!m_pairs.MakeOwnedPair(span.name, span.nameLen, span.value, span.valueLen, &pair)) {
        stored = false;
      } else if (!m_pairs.Append(pair)) {
        m_pairs.FreePair(pair);
        stored = false;
      }
    };
    if (spans.AllKept()) {
      for (size_t i = 0; i < spans.Count(); ++i)
        append(spans[i]);
    } else {
      ScanPairs(*pos, *bytesLeft, append);
    }
    if (!stored) return px::kSdpOutOfMemory;
  }

  *pos = end.p;
  *bytesLeft = end.left;
  m_parsed = true;
  return px::kSdpOk;
}

const char* CSdpMediaAttributeField::FindValue(const char* query) const {
  if (!query) return nullptr;
  for (const px::SdpPair& pair : m_pairs) {
    if (px::TextStartsWithNoCase(query, pair.name, pair.nameLen)) return pair.value;
  }
  return nullptr;
}

int32_t CSdpMediaAttributeField::FindPair(const char* name) const {
  if (!name) return -1;
  const size_t len = std::strlen(name);
  for (size_t i = 0; i < m_pairs.size(); ++i) {
    const px::SdpPair& pair = m_pairs[i];
    if (pair.nameLen == len && px::EqualsNoCase(pair.name, name)) return static_cast<int32_t>(i);
  }
  return -1;
}

int32_t CSdpMediaAttributeField::GetPair(uint32_t index, const char** name,
                                         const char** value) const {
  if (index >= m_pairs.size()) return px::kSdpQueryMissing;
  *name = m_pairs[index].name;
  *value = m_pairs[index].value;
  return px::kSdpQueryOk;
}

int32_t CSdpMediaAttributeField::GetPairCount() const {
  return static_cast<int32_t>(m_pairs.size());
}

void CSdpMediaAttributeField::SetPair(const char* name, const char* value, int32_t nameLen,
                                      int32_t valueLen) {
  if (nameLen < 1 || !name) return;
  // The pair's block exists before anything changes, so a failed allocation
  // leaves the field as it was.
  const bool hasValue = valueLen > 0 && value;
  px::SdpPair pair;
  if (!m_pairs.MakeOwnedPair(name, static_cast<size_t>(nameLen), hasValue ? value : nullptr,
                             hasValue ? static_cast<size_t>(valueLen) : 0, &pair)) {
    return;
  }

  // The pair looked up is the one NAMED like the value text, so that the
  // media encoder's repeated rtpmap/fmtp pairs are appended, not replaced.
  const int32_t found = FindPair(value);
  if (found >= 0) {
    m_pairs.Replace(static_cast<size_t>(found), pair);
    return;
  }
  if (!m_pairs.Append(pair)) m_pairs.FreePair(pair);
}

void CSdpMediaAttributeField::RemovePair(const char* name) {
  const int32_t found = FindPair(name);
  if (found < 0) return;
  m_pairs.Erase(static_cast<size_t>(found));
}
