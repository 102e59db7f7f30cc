#include "fields/attribute_field.h"

#include "parse/sdp_cursor.h"
#include "parse/text_util.h"

#include <cstring>

using Plexwood::NetworkStreaming::SdpAttributePair;

namespace {
// White space inside a line (CR and LF end it).
bool IsLineBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

void FreePairs(const px::SdpAllocHooks& hooks, px::SdpList<SdpAttributePair>& pairs) {
  for (SdpAttributePair& pair : pairs) {
    hooks.Free(pair.name);
    hooks.Free(pair.value);
  }
  pairs.clear();
}
} // namespace

CSdpAttributeField::CSdpAttributeField(px::SdpResourceCallback getRc)
    : CSdpFieldBase(getRc), m_pairs(px::SdpAllocator<SdpAttributePair>(getRc)) {}

CSdpAttributeField::~CSdpAttributeField() { FreePairs(*this, m_pairs); }

CSdpAttributeField* CSdpAttributeField::Create(px::SdpResourceCallback getRc, char** pos,
                                               uint32_t* bytesLeft) {
  return px::CreateField<CSdpAttributeField>(getRc, pos, bytesLeft);
}

int32_t CSdpAttributeField::Parse(char** pos, uint32_t* bytesLeft) {
  if (CheckCursor(pos, bytesLeft) != px::kSdpOk) return px::kSdpMissingInput;
  char* p = *pos;
  uint32_t n = *bytesLeft;
  px::SkipPastEquals(&p, &n);
  px::SdpList<SdpAttributePair> pairs(m_pairs.get_allocator());
  bool fmtp = false;

  while (n > 0 && *p != '\r' && *p != '\n') {
    while (n > 0 && IsLineBlank(*p))
      px::Advance(&p, &n, 1);

    const char* name = p;
    uint32_t nameLen = 0;
    while (nameLen < n && p[nameLen] != '\r' && p[nameLen] != '\n' && p[nameLen] != ':' &&
           p[nameLen] != '=')
      ++nameLen;
    px::Advance(&p, &n, nameLen);
    const bool hasValue = n > 0 && (*p == ':' || *p == '=');
    // fmtp lines carry several parameters, one pair each, split at ';'.
    if (!fmtp && px::StartsWithNoCase(name, nameLen, "fmtp")) fmtp = true;

    const char* value = nullptr;
    uint32_t valueLen = 0;
    if (hasValue) {
      px::Advance(&p, &n, 1);
      value = p;
      const bool quoted = (n >= 1 && p[0] == '"') || (n >= 2 && p[0] == ' ' && p[1] == '"');
      if (quoted) {
        // A quoted value ends at a quote that closes a line, which may be a
        // later line; an unclosed one runs to the end of the text.
        uint32_t i = p[0] == '"' ? 0 : 1;
        for (; i < n; ++i) {
          if (p[i] == '"' && i + 1 < n && (p[i + 1] == '\n' || p[i + 1] == '\r')) break;
        }
        valueLen = i < n ? i + 1 : n;
        px::Advance(&p, &n, valueLen);
      } else {
        while (valueLen < n && p[valueLen] != '\r' && p[valueLen] != '\n' &&
               !(fmtp && p[valueLen] == ';'))
          ++valueLen;
        px::Advance(&p, &n, valueLen);
        if (valueLen > 0 && fmtp) {
          while (n > 0 && (*p == ';' || IsLineBlank(*p)))
            px::Advance(&p, &n, 1);
        }
      }
    }

    SdpAttributePair pair{px::CopyText(*this, name, nameLen), nullptr};
    if (valueLen > 0) pair.value = px::CopyText(*this, value, valueLen);
    if (!pair.name || (valueLen > 0 && !pair.value) || !px::TryAppend(pairs, pair)) {
      Free(pair.name);
      Free(pair.value);
      FreePairs(*this, pairs);
      return px::kSdpOutOfMemory;
    }
  }

  FreePairs(*this, m_pairs);
  m_pairs.swap(pairs);
  m_parsed = true;
  *pos = p;
  *bytesLeft = n;
  return px::kSdpOk;
}

const char* CSdpAttributeField::FindValue(const char* query) const {
  if (!query) return nullptr;
  for (const SdpAttributePair& pair : m_pairs) {
    // The stored name is a prefix of the query; an empty name matches all.
    if (px::TextStartsWithNoCase(query, pair.name, std::strlen(pair.name))) return pair.value;
  }
  return nullptr;
}

int32_t CSdpAttributeField::GetPair(uint32_t index, const char** name, const char** value) const {
  if (index >= m_pairs.size()) return px::kSdpQueryMissing;
  if (name) *name = m_pairs[index].name;
  if (value) *value = m_pairs[index].value;
  return px::kSdpQueryOk;
}

void CSdpAttributeField::SetPair(const char* name, const char* value, int32_t nameLen,
                                 int32_t valueLen) {
  if (!name || nameLen < 1) return;
  char* valueCopy = nullptr;
  if (value && valueLen > 0) {
    valueCopy = px::CopyHostText(*this, value, valueLen);
    if (!valueCopy) return;
  }
  char* nameCopy = px::CopyHostText(*this, name, nameLen);
  if (!nameCopy) {
    Free(valueCopy);
    return;
  }
  // The pair to replace is the one named like the value text, byte for byte.
  if (value) {
    for (SdpAttributePair& pair : m_pairs) {
      if (std::strcmp(pair.name, value) == 0) {
        Free(pair.name);
        Free(pair.value);
        pair.name = nameCopy;
        pair.value = valueCopy;
        return;
      }
    }
  }
  if (!px::TryAppend(m_pairs, SdpAttributePair{nameCopy, valueCopy})) {
    Free(nameCopy);
    Free(valueCopy);
  }
}

void CSdpAttributeField::RemovePair(const char* name) {
  if (!name) return;
  for (auto it = m_pairs.begin(); it != m_pairs.end(); ++it) {
    if (std::strcmp(it->name, name) == 0) {
      Free(it->name);
      Free(it->value);
      m_pairs.erase(it);
      return;
    }
  }
}
