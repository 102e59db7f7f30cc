#include "media/media_attribute_line.h"

#include "media/media_attribute_field.h"

#include "scan/sdp_results.h"
#include "scan/text_util.h"

#include <cstring>

void CSdpMediaAttributeLine::Destroy(const px::SdpAllocHooks& owner, CSdpMediaAttributeLine* line) {
  if (!line) return;
  if (line->IsField()) {
    px::DestroyObject(static_cast<CSdpMediaAttributeField*>(line));
    return;
  }
  // A parsed line owns nothing but its own block: its records and texts lie
  // in it or in the parse copy.
  if (!line->m_sharedStorage) owner.Free(line);
}

int32_t CSdpMediaAttributeLine::FindPair(const char* name) const {
  if (!name) return -1;
  const size_t len = std::strlen(name);
  for (size_t i = 0; i < m_pairs.size(); ++i) {
    const px::SdpPair& pair = m_pairs[i];
    if (pair.nameLen == len && px::EqualsNoCase(pair.name, name)) return static_cast<int32_t>(i);
  }
  return -1;
}

int32_t CSdpMediaAttributeLine::GetPair(uint32_t index, const char** name,
                                         const char** value) const {
  if (index >= m_pairs.size()) return px::kSdpQueryMissing;
  *name = m_pairs[index].name;
  *value = m_pairs[index].value;
  return px::kSdpQueryOk;
}

void CSdpMediaAttributeLine::RemovePair(const px::SdpAllocHooks& owner, const char* name) {
  const int32_t found = FindPair(name);
  if (found < 0) return;
  m_pairs.Erase(owner, static_cast<size_t>(found));
  // Without its format the rest is no fmtp line; a parameter goes from it.
  if (found == 0) {
    m_fmtpPairs = 0;
  } else if (static_cast<uint32_t>(found) < m_fmtpPairs) {
    --m_fmtpPairs;
  }
}

void CSdpMediaAttributeLine::RemoveEveryPair(const px::SdpAllocHooks& owner, const char* name) {
  if (!name || m_pairs.empty()) return;
  const size_t len = std::strlen(name);
  const auto named = [name, len](const px::SdpPair& pair) {
    return pair.nameLen == len && px::EqualsNoCase(pair.name, name);
  };
  // Without its format the rest is no fmtp line; parameters go from it.
  const bool formatGoes = named(m_pairs[0]);
  const size_t gone = m_pairs.EraseWhere(owner, named, m_fmtpPairs);
  m_fmtpPairs = formatGoes ? 0 : m_fmtpPairs - static_cast<uint32_t>(gone);
}
