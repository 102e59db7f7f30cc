#include "media/media_attribute_field.h"

#include "media/media_attribute_scan.h"

#include "scan/sdp_results.h"
#include "scan/text_util.h"

#include <cstring>
#include <utility>

using namespace px::attr_scan;

CSdpMediaAttributeField::CSdpMediaAttributeField(px::SdpResourceCallback getRc)
    : CSdpMediaAttributeField(px::ResolveAllocHooks(getRc)) {}

CSdpMediaAttributeField::~CSdpMediaAttributeField() = default;

int32_t CSdpMediaAttributeField::Parse(char** pos, uint32_t* bytesLeft) {
  if (CheckCursor(pos, bytesLeft) != 1) return px::kSdpMissingInput;
  px::SdpPairSpans spans;
  const LineWalk end =
      ScanPairs(*pos, *bytesLeft, [&spans](const px::SdpPairSpan& span) { spans.Add(span); });
  // Pairs appended to those of another line are lines of their own.
  const uint32_t fmtpPairs =
      m_pairs.empty() && end.fmtp ? static_cast<uint32_t>(spans.Count()) : m_fmtpPairs;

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
        return;
      }
      pair.emptyValue = !pair.value && span.emptyValue;
      if (!m_pairs.Append(pair)) {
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
  m_fmtpPairs = fmtpPairs;
  m_parsed = true;
  return px::kSdpOk;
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

bool CSdpMediaAttributeField::SetPair(const char* name, const char* value, int32_t nameLen,
                                      int32_t valueLen) {
  if (nameLen < 1 || !name) return false;
  // The pair's block exists before anything changes, so a failed allocation
  // leaves the field as it was.
  const bool hasValue = valueLen > 0 && value;
  px::SdpPair pair;
  if (!m_pairs.MakeOwnedPair(name, static_cast<size_t>(nameLen), hasValue ? value : nullptr,
                             hasValue ? static_cast<size_t>(valueLen) : 0, &pair)) {
    return false;
  }
  // Always appended, as the media encoder's repeated rtpmap and fmtp pairs
  // must be: no pair already held is given up for the new one, so that a
  // lookup by name that found a pair before still finds it.
  if (m_pairs.Append(pair)) return true;
  m_pairs.FreePair(pair);
  return false;
}

void CSdpMediaAttributeField::RemovePair(const char* name) {
  const int32_t found = FindPair(name);
  if (found < 0) return;
  m_pairs.Erase(static_cast<size_t>(found));
  // Without its format the rest is no fmtp line; a parameter goes from it.
  if (found == 0) {
    m_fmtpPairs = 0;
  } else if (static_cast<uint32_t>(found) < m_fmtpPairs) {
    --m_fmtpPairs;
  }
}

void CSdpMediaAttributeField::RemoveEveryPair(const char* name) {
  if (!name || m_pairs.empty()) return;
  const size_t len = std::strlen(name);
  const auto named = [name, len](const px::SdpPair& pair) {
    return pair.nameLen == len && px::EqualsNoCase(pair.name, name);
  };
  // Without its format the rest is no fmtp line; parameters go from it.
  const bool formatGoes = named(m_pairs[0]);
  const size_t gone = m_pairs.EraseWhere(named, m_fmtpPairs);
  m_fmtpPairs = formatGoes ? 0 : m_fmtpPairs - static_cast<uint32_t>(gone);
}
