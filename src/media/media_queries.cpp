// CSdpMediaDescriptor: the ISdpMediaInfo queries.
//
// A media encoder's queries hold the section's m_lock (recursive) for their
// whole duration, including GetTrackId, GetEncodingId and GetRtpMapText,
// which look an attribute up and then read the lists: a change on another
// thread cannot change the lists between the two. A parsed section of this
// class never changes, so its queries take no lock (px::ReadWith with
// m_reads), and the answers of those three lookups are worked out once
// instead of on every query. Queries never fail; a missing item gives a
// fixed default.
#include "media/media_descriptor.h"

#include "fields/bandwidth_field.h"
#include "fields/connection_field.h"
#include "fields/key_field.h"
#include "media/encoding_names.h"
#include "media/media_attribute_line.h"
#include "media/rtpmap_descriptor.h"
#include "scan/byte_scan.h"
#include "scan/sdp_results.h"
#include "scan/text_util.h"

#include <cstddef>
#include <cstring>

namespace {
constexpr int32_t kNoPayloadType = 255; // also "no format" and "no encoding"
constexpr int32_t kNoConnection = -1;
constexpr int32_t kNoAddrType = 2; // SDP_ADDR_NONE
constexpr int32_t kNoNetType = 1;  // SDP_NET_NONE
} // namespace

int32_t CSdpMediaDescriptor::GetMediaType() {
  return px::ReadWith(m_lock, m_reads, [=] { return m_mediaType; });
}

int32_t CSdpMediaDescriptor::GetTransport() {
  return px::ReadWith(m_lock, m_reads, [=] { return m_transport; });
}

int32_t CSdpMediaDescriptor::GetProfile() {
  return px::ReadWith(m_lock, m_reads, [=] { return m_profile; });
}

int32_t CSdpMediaDescriptor::GetLowerTransport() {
  return px::ReadWith(m_lock, m_reads, [=] { return m_lowerTransport; });
}

int32_t CSdpMediaDescriptor::GetPort() {
  return px::ReadWith(m_lock, m_reads, [=] { return m_port; });
}

int32_t CSdpMediaDescriptor::GetNumPorts() {
  return px::ReadWith(m_lock, m_reads, [=] { return m_numPorts; });
}

int32_t CSdpMediaDescriptor::GetFirstPayloadType() {
  return px::ReadWith(m_lock, m_reads, [=] {
    return m_rtpMaps.empty() ? kNoPayloadType : m_rtpMaps.front()->GetPayloadType();
  });
}

const char* CSdpMediaDescriptor::GetProtocolText() {
  return px::ReadWith(m_lock, m_reads, [=] { return m_protocolText; });
}

Plexwood::NetworkStreaming::ISdpMediaRtpMap* CSdpMediaDescriptor::GetRtpMap(uint32_t index) {
  return px::ReadWith(m_lock, m_reads,
                      [=] { return index < m_rtpMaps.size() ? m_rtpMaps[index] : nullptr; });
}

int32_t CSdpMediaDescriptor::GetFormat(uint32_t index) {
  return px::ReadWith(m_lock, m_reads, [=]() -> int32_t {
    // A token that is no number answers kNotANumber (-1), never a payload type.
    return index < m_formats.size() ? m_formats[index].value : kNoPayloadType;
  });
}

uint32_t CSdpMediaDescriptor::GetFormatCount() {
  return px::ReadWith(m_lock, m_reads, [=] { return static_cast<uint32_t>(m_formats.size()); });
}

const char* CSdpMediaDescriptor::GetFormatText(uint32_t index) {
  return px::ReadWith(m_lock, m_reads,
                      [=] { return index < m_formats.size() ? m_formats[index].text : nullptr; });
}

namespace {
// The '=' of the last "trackID=" (letter case ignored) in text; null when
// there is none. The last such key ends at the last '=' that follows
// "trackid", so the walk looks for '=' signs (sixteen bytes at a time) and
// compares the key only before one: its eight bytes with the '=' as one
// word, each letter's case bit set (the '=' has it already).
const char* LastTrackIdKey(const char* text) {
  constexpr size_t kKey = sizeof "trackid" - 1;
  const uint64_t kKeyWord = px::LoadLittle64("trackid=");
  const size_t n = std::strlen(text);
  const char* last = nullptr;
  for (size_t i = px::FindFirstOf<'='>(text, n); i < n;
       i += 1 + px::FindFirstOf<'='>(text + i + 1, n - i - 1)) {
    if (i >= kKey && (px::LoadLittle64(text + i - kKey) | 0x2020202020202020ull) == kKeyWord) {
      last = text + i;
    }
  }
  return last;
}
} // namespace

int32_t CSdpMediaDescriptor::ControlTrackId(size_t first) const {
  // a=control:trackID=2 gives 2. Without a control attribute, a '=' in it,
  // or a digit after the '=', there is none, and the section's position
  // answers instead, so that sections without usable control attributes
  // stay distinct.
  // LookUpAttribute("control"), from the field at first.
  const char* control = nullptr;
  for (size_t i = first; !control && i < m_attributes.size(); ++i)
    control = m_attributes[i]->FindValue("control");
  if (!control) return kNoControlTrackId;
  // An absolute control URL may carry a query before its track part
  // (".../realmonitor?channel=1&subtype=0/trackID=0"): where the text names
  // trackID= the number after its last one is the track, not the first '='.
  const char* p = LastTrackIdKey(control);
  if (!p) p = std::strchr(control, '=');
  if (!p) return kNoControlTrackId;
  // Everything before the first digit is stepped over, a '-' included: a
  // track id is never negative.
  while (*p && !px::IsAsciiDigit(*p))
    ++p;
  if (!*p) return kNoControlTrackId;
  return px::ParseDecimal32(p, std::strlen(p));
}

int32_t CSdpMediaDescriptor::GetTrackId() {
  if (m_reads == px::SdpReads::kUnlocked) {
    int32_t id = m_knownControlTrackId.load(std::memory_order_relaxed);
    if (id == kNotKnown) {
      id = ControlTrackId(m_controlFrom);
      m_knownControlTrackId.store(id, std::memory_order_relaxed);
    }
    return id != kNoControlTrackId ? id : m_trackIndex;
  }
  return px::ReadWith(m_lock, m_reads, [=]() -> int32_t {
    const int32_t id = ControlTrackId();
    return id != kNoControlTrackId ? id : m_trackIndex;
  });
}

const char* CSdpMediaDescriptor::GetInformation() {
  return px::ReadWith(m_lock, m_reads, [=] { return m_information; });
}

int32_t CSdpMediaDescriptor::GetKey(const char** keyData, int32_t* method) {
  return px::ReadWith(m_lock, m_reads, [=]() -> int32_t {
    if (!m_key) return px::kSdpQueryMissing;
    *keyData = m_key->GetKeyData();
    *method = m_key->GetMethod();
    return px::kSdpQueryOk;
  });
}

int32_t CSdpMediaDescriptor::GetFirstBandwidth(int32_t* value, int32_t* type,
                                               const char** typeName) {
  return GetBandwidth(0, value, type, typeName);
}

int32_t CSdpMediaDescriptor::GetBandwidth(uint32_t index, int32_t* value, int32_t* type,
                                          const char** typeName) {
  return px::ReadWith(m_lock, m_reads, [=]() -> int32_t {
    if (index >= m_bandwidths.size()) return px::kSdpQueryMissing;
    const CSdpBandwidthField* field = m_bandwidths[index];
    *value = field->GetValue();
    *type = field->GetType();
    *typeName = field->GetTypeName();
    return px::kSdpQueryOk;
  });
}

int32_t CSdpMediaDescriptor::GetConnectionNumAddresses() {
  return px::ReadWith(m_lock, m_reads, [=] {
    return m_connection ? m_connection->GetNumAddresses() : kNoConnection;
  });
}

int32_t CSdpMediaDescriptor::GetConnectionTtl() {
  return px::ReadWith(m_lock, m_reads,
                      [=] { return m_connection ? m_connection->GetTtl() : kNoConnection; });
}

const char* CSdpMediaDescriptor::GetConnectionAddress() {
  return px::ReadWith(m_lock, m_reads,
                      [=] { return m_connection ? m_connection->GetAddress() : nullptr; });
}

int32_t CSdpMediaDescriptor::GetConnectionAddrType() {
  return px::ReadWith(m_lock, m_reads,
                      [=] { return m_connection ? m_connection->GetAddrType() : kNoAddrType; });
}

int32_t CSdpMediaDescriptor::GetConnectionNetType() {
  return px::ReadWith(m_lock, m_reads,
                      [=] { return m_connection ? m_connection->GetNetType() : kNoNetType; });
}

namespace {
// The field's GetPair, read here from its pair list (inline), as the host
// asks for every pair of every line.
inline int32_t PairAt(const px::SdpList<CSdpMediaAttributeLine*>& attributes, uint32_t fieldIndex,
                      uint32_t pairIndex, const char** name, const char** value) {
  if (fieldIndex >= attributes.size()) return px::kSdpQueryMissing;
  const px::SdpPairList& pairs = attributes[fieldIndex]->Pairs();
  if (pairIndex >= pairs.size()) return px::kSdpQueryMissing;
  const px::SdpPair pair = pairs[pairIndex];
  *name = pair.name;
  *value = pair.value;
  return px::kSdpQueryOk;
}
} // namespace

int32_t CSdpMediaDescriptor::GetAttributePair(uint32_t fieldIndex, uint32_t pairIndex,
                                              const char** name, const char** value) {
  // The unlocked read spelled out: through ReadWith alone the compiler lays
  // the lambda's four arguments out on the stack before it knows which way
  // the read goes, which is a third of this query's instructions.
  if (m_reads == px::SdpReads::kUnlocked)
    return PairAt(m_attributes, fieldIndex, pairIndex, name, value);
  return px::ReadWith(m_lock, m_reads, [=]() -> int32_t {
    return PairAt(m_attributes, fieldIndex, pairIndex, name, value);
  });
}

int32_t CSdpMediaDescriptor::GetAttributePairCount(uint32_t fieldIndex) {
  return px::ReadWith(m_lock, m_reads, [=]() -> int32_t {
    if (fieldIndex >= m_attributes.size()) return px::kSdpQueryMissing;
    return static_cast<int32_t>(m_attributes[fieldIndex]->Pairs().size());
  });
}

const char* CSdpMediaDescriptor::LookUpAttribute(const char* name) const {
  // A field whose matching pair has no value answers null, and the search
  // goes on with the next field.
  for (const CSdpMediaAttributeLine* field : m_attributes) {
    const char* value = field->FindValue(name);
    if (value) return value;
  }
  return nullptr;
}

const char* CSdpMediaDescriptor::FindAttribute(const char* name) {
  if (!name) return nullptr;
  return px::ReadWith(m_lock, m_reads, [=] { return LookUpAttribute(name); });
}

int32_t CSdpMediaDescriptor::EncodingIdOf(const char* rtpmap) const {
  // Without an rtpmap attribute a first format below 96 is a static payload
  // type, whose number is its encoding identifier; a dynamic one (96 and
  // above), which no rtpmap names, and a first format that is no number
  // ("webrtc-datachannel", "t38") name no encoding.
  if (!rtpmap) {
    if (m_formats.empty()) return kNoPayloadType;
    const int32_t first = m_formats.front().value;
    return first == SdpMediaFormat::kNotANumber || first >= 96 ? kNoPayloadType : first;
  }
  const int32_t id = px::LookupEncodingId(rtpmap);
  if (id != kNoPayloadType) return id;
  // A name of no code: what the first entry's payload type can tell, as the
  // entry answers.
  if (m_rtpMaps.empty()) return kNoPayloadType;
  return px::UnnamedEncodingId(static_cast<uint32_t>(m_rtpMaps.front()->GetPayloadType()));
}

int32_t CSdpMediaDescriptor::GetEncodingId() {
  if (m_reads == px::SdpReads::kUnlocked) {
    int32_t id = m_knownEncodingId.load(std::memory_order_relaxed);
    if (id == kNotKnown) {
      id = EncodingIdOf(m_fixedRtpMapText);
      m_knownEncodingId.store(id, std::memory_order_relaxed);
    }
    return id;
  }
  return px::ReadWith(m_lock, m_reads, [=] { return EncodingIdOf(LookUpAttribute("rtpmap")); });
}

const char* CSdpMediaDescriptor::GetRtpMapText() {
  if (m_reads == px::SdpReads::kUnlocked) return m_fixedRtpMapText;
  return px::ReadWith(m_lock, m_reads, [=] { return LookUpAttribute("rtpmap"); });
}

const uint8_t* CSdpMediaDescriptor::GetCodecConfig(uint32_t* length) {
  return px::ReadWith(m_lock, m_reads, [=]() -> const uint8_t* {
    *length = m_codecConfigLen;
    return m_codecConfig;
  });
}
