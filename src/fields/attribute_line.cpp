#include "fields/attribute_line.h"

#include "fields/attribute_field.h"
#include "scan/sdp_results.h"
#include "scan/text_util.h"

#include <cstring>

void CSdpAttributeLine::Destroy(const px::SdpAllocHooks& owner, CSdpAttributeLine* line) {
  if (!line) return;
  if (line->IsField()) {
    px::DestroyObject(static_cast<CSdpAttributeField*>(line));
    return;
  }
  // A parsed line owns nothing but its own block: its records and texts lie
  // in it or in the parse copy.
  if (!line->m_sharedStorage) owner.Free(line);
}

const char* CSdpAttributeLine::FindValue(const char* query) const {
  return m_pairs.FindValue(query);
}

int32_t CSdpAttributeLine::GetPair(uint32_t index, const char** name, const char** value) const {
  if (index >= m_pairs.size()) return px::kSdpQueryMissing;
  const px::SdpPair pair = m_pairs[index];
  if (name) *name = pair.name;
  if (value) *value = pair.value;
  return px::kSdpQueryOk;
}

void CSdpAttributeLine::RemovePair(const px::SdpAllocHooks& owner, const char* name) {
  if (!name) return;
  for (size_t i = 0; i < m_pairs.size(); ++i) {
    if (std::strcmp(m_pairs[i].name, name) == 0) {
      m_pairs.Erase(owner, i);
      // Without its format the rest is no fmtp line; a parameter goes from it.
      if (i == 0) {
        m_fmtpPairs = 0;
      } else if (i < m_fmtpPairs) {
        --m_fmtpPairs;
      }
      return;
    }
  }
}

void CSdpAttributeLine::RemoveEveryPair(const px::SdpAllocHooks& owner, const char* name) {
  if (!name || m_pairs.empty()) return;
  // Without its format the rest is no fmtp line; parameters go from it.
  const bool formatGoes = std::strcmp(m_pairs[0].name, name) == 0;
  const size_t gone = m_pairs.EraseWhere(
      owner, [name](const px::SdpPair& pair) { return std::strcmp(pair.name, name) == 0; },
      m_fmtpPairs);
  m_fmtpPairs = formatGoes ? 0 : m_fmtpPairs - static_cast<uint32_t>(gone);
}
