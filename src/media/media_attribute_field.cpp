#include "media/media_attribute_field.h"

#include "media/media_attribute_scan.h"

#include "scan/sdp_results.h"
#include "scan/text_util.h"

#include <cstring>
#include <utility>

using namespace px::attr_scan;

CSdpMediaAttributeField::CSdpMediaAttributeField(px::SdpResourceCallback getRc)
    : CSdpMediaAttributeField(px::ResolveAllocHooks(getRc)) {}

CSdpMediaAttributeField::~CSdpMediaAttributeField() {
  if (m_store.OwnsAny(m_pairs)) m_store.Clear(m_pairs, *this);
}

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
    m_store.Adopt(m_pairs, *this, block.Items(), block.Count(), storage);
  } else if (spans.Count() != 0) {
    // Appended to pairs the field already has: each pair takes a block of
    // its own.
    bool stored = true;
    auto append = [this, &stored](const px::SdpPairSpan& span) {
      if (!stored) return;
      px::SdpPairRecord pair;
      if (!px::SdpPairStore::MakeOwnedPair(*this, span.name, span.nameLen, span.value,
                                           span.valueLen, &pair)) {
        stored = false;
        return;
      }
      if (!pair.HasValue() && span.emptyValue) pair.valueAt = px::SdpPairRecord::kBareSeparator;
      if (!m_store.Append(m_pairs, *this, pair)) {
        px::SdpPairStore::Free(*this, pair);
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

bool CSdpMediaAttributeField::SetPair(const char* name, const char* value, int32_t nameLen,
                                      int32_t valueLen) {
  if (nameLen < 1 || !name) return false;
  // The pair's block exists before anything changes, so a failed allocation
  // leaves the field as it was.
  const bool hasValue = valueLen > 0 && value;
  px::SdpPairRecord pair;
  if (!px::SdpPairStore::MakeOwnedPair(*this, name, static_cast<size_t>(nameLen),
                                       hasValue ? value : nullptr,
                                       hasValue ? static_cast<size_t>(valueLen) : 0, &pair)) {
    return false;
  }
  // Always appended, as the media encoder's repeated rtpmap and fmtp pairs
  // must be: no pair already held is given up for the new one, so that a
  // lookup by name that found a pair before still finds it.
  if (m_store.Append(m_pairs, *this, pair)) return true;
  px::SdpPairStore::Free(*this, pair);
  return false;
}

void CSdpMediaAttributeField::RemovePair(const char* name) {
  CSdpMediaAttributeLine::RemovePair(*this, name);
}

void CSdpMediaAttributeField::RemoveEveryPair(const char* name) {
  CSdpMediaAttributeLine::RemoveEveryPair(*this, name);
}
