#include "media/media_attribute_field.h"

#include "parse/sdp_results.h"
#include "parse/text_util.h"

#include <cstring>
#include <utility>

namespace {

// White space that a line can hold; CR and LF end the line instead.
inline bool IsLineSpace(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }
inline bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }
// Format parameters are separated by blanks and semicolons, in any run.
inline bool IsParamSeparator(char c) { return c == '\t' || c == ' ' || c == ';'; }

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

} // namespace

CSdpMediaAttributeField::CSdpMediaAttributeField(px::SdpResourceCallback getRc)
    : CSdpFieldBase(getRc), m_pairs(px::SdpAllocator<Pair>(getRc)) {}

CSdpMediaAttributeField::~CSdpMediaAttributeField() {
  for (Pair& pair : m_pairs) {
    Free(pair.name);
    Free(pair.value);
  }
}

CSdpMediaAttributeField* CSdpMediaAttributeField::Create(px::SdpResourceCallback getRc, char** pos,
                                                         uint32_t* bytesLeft) {
  return px::CreateField<CSdpMediaAttributeField>(getRc, pos, bytesLeft);
}

int32_t CSdpMediaAttributeField::Parse(char** pos, uint32_t* bytesLeft) {
  if (CheckCursor(pos, bytesLeft) != 1) return px::kSdpMissingInput;
  LineWalk w{*pos, *bytesLeft};

  while (!w.AtEnd() && *w.p != '=')
    w.Step();
  if (!w.AtEnd()) w.Step();

  // Once a name beginning with "fmtp" was read, the rest of the line is split
  // into format parameters.
  bool fmtp = false;
  if (!w.At('\n')) {
    while (!w.AtEnd() && *w.p != '\r') {
      while (!w.AtEnd() && IsLineSpace(*w.p))
        w.Step();

      const char* name = w.p;
      while (!w.AtEnd() && !IsLineEnd(*w.p) && *w.p != ':' && *w.p != '=')
        w.Step();
      const size_t nameLen = static_cast<size_t>(w.p - name);
      if (!fmtp && px::StartsWithNoCase(name, nameLen, "fmtp")) fmtp = true;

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
          while (!w.AtEnd() && !IsLineEnd(*w.p) && !IsParamSeparator(*w.p))
            w.Step();
          valueLen = static_cast<size_t>(w.p - afterSeparator);
          if (valueLen != 0) {
            value = afterSeparator;
            while (!w.AtEnd() && IsParamSeparator(*w.p))
              w.Step();
          }
        } else {
          while (!w.AtEnd() && !IsLineEnd(*w.p))
            w.Step();
          valueLen = static_cast<size_t>(w.p - afterSeparator);
          if (valueLen != 0) value = afterSeparator;
        }
      }

      Pair pair{px::CopyText(*this, name, nameLen), nullptr};
      if (value) pair.value = px::CopyText(*this, value, valueLen);
      if (!pair.name || (value && !pair.value) || !px::TryAppend(m_pairs, pair)) {
        Free(pair.name);
        Free(pair.value);
        return px::kSdpOutOfMemory;
      }

      if (w.At('\n')) break;
    }
  }

  *pos = w.p;
  *bytesLeft = w.left;
  m_parsed = true;
  return px::kSdpOk;
}

const char* CSdpMediaAttributeField::FindValue(const char* query) const {
  if (!query) return nullptr;
  for (const Pair& pair : m_pairs) {
    if (px::TextStartsWithNoCase(query, pair.name, std::strlen(pair.name))) return pair.value;
  }
  return nullptr;
}

int32_t CSdpMediaAttributeField::FindPair(const char* name) const {
  if (!name) return -1;
  for (size_t i = 0; i < m_pairs.size(); ++i) {
    if (px::EqualsNoCase(m_pairs[i].name, name)) return static_cast<int32_t>(i);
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
  // Both copies exist before anything changes, so a failed allocation leaves
  // the field as it was.
  char* valueCopy = nullptr;
  if (valueLen > 0 && value) {
    valueCopy = px::CopyHostText(*this, value, valueLen);
    if (!valueCopy) return;
  }
  char* nameCopy = px::CopyHostText(*this, name, nameLen);
  if (!nameCopy) {
    Free(valueCopy);
    return;
  }

  // The pair looked up is the one NAMED like the value text, so that the
  // media encoder's repeated rtpmap/fmtp pairs are appended, not replaced.
  const int32_t found = FindPair(value);
  if (found >= 0) {
    Pair& pair = m_pairs[static_cast<size_t>(found)];
    Free(pair.name);
    Free(pair.value);
    pair.name = nameCopy;
    pair.value = valueCopy;
    return;
  }
  if (!px::TryAppend(m_pairs, Pair{nameCopy, valueCopy})) {
    Free(nameCopy);
    Free(valueCopy);
  }
}

void CSdpMediaAttributeField::RemovePair(const char* name) {
  const int32_t found = FindPair(name);
  if (found < 0) return;
  Pair& pair = m_pairs[static_cast<size_t>(found)];
  Free(pair.name);
  Free(pair.value);
  m_pairs.erase(m_pairs.begin() + found);
}
