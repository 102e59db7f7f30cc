#include "encode/media_encoder.h"

#include "encode/bandwidth_match.h"
#include "fields/bandwidth_field.h"
#include "fields/connection_field.h"
#include "fields/key_field.h"
#include "frame/alloc_hooks.h"
#include "media/media_attribute_field.h"
#include "media/rtpmap_descriptor.h"
#include "scan/text_util.h"

#include <cstddef>
#include <cstring>

using Plexwood::NetworkStreaming::ISdpMediaInfo;

namespace {
// An optional second text (an attribute's value, a bandwidth's value): one
// that is not used (null, or a length of 0 or less) passes; one that is used
// must be a text px::IsAcceptableHostText takes, like every other text.
bool OptionalText(const char* text, int32_t length) {
  return !text || length <= 0 || px::IsAcceptableHostText(text, length);
}
// A bandwidth type name: a negative length takes none of its bytes.
bool TypeNameText(const char* name, int32_t length) {
  return name && (length < 0 || px::IsAcceptableHostName(name, length));
}
// A field that an operation made for a value it then could not store goes
// again, so that a refused allocation leaves the section as it was.
template <class Field> void DropIfNotStored(bool made, bool stored, Field** field) {
  if (!made || stored) return;
  px::DestroyObject(*field);
  *field = nullptr;
}
// Room for one more entry, so that the append after it cannot fail.
template <class T> bool MakeRoomForOne(px::SdpList<T>& list) {
  if (list.size() < list.capacity()) return true;
  try {
    list.reserve(list.size() < 2 ? 4 : 2 * list.size());
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
}
} // namespace

CSdpMediaEncoder::CSdpMediaEncoder(px::SdpResourceCallback getRc)
    : CSdpMediaEncoder(px::ResolveAllocHooks(getRc)) {}

// The lists are given no arena, even when the section itself is in one. A
// section that can change is read under its lock.
CSdpMediaEncoder::CSdpMediaEncoder(const px::SdpAllocHooks& hooks)
    : CSdpMediaDescriptor(hooks, nullptr, px::SdpReads::kLocked, &m_ownLock) {}

CSdpMediaEncoder::~CSdpMediaEncoder() {
  // Parsed or built, changed or not: every part goes by its own rule here,
  // before the description's destructor, which would leave a parsed
  // section's parts to the arena.
  ReleaseParts();
  m_addedField = nullptr;
}

CSdpMediaDescriptor* CSdpMediaEncoder::CreateParsed(const px::SdpAllocHooks& hooks, char** pos,
                                                    uint32_t* bytesLeft, const char** nulHint,
                                                    px::SdpArena* arena) {
  return ParseNew(px::CreateObjectIn<CSdpMediaEncoder>(arena, hooks), pos, bytesLeft, nulHint,
                  arena);
}

ISdpMediaInfo* CSdpMediaEncoder::GetMediaInfo() { return static_cast<ISdpMediaInfo*>(this); }

void CSdpMediaEncoder::ReplaceText(char** member, uint8_t which, const char* text, int32_t length) {
  char* copy = px::CopyHostText(*this, text, length);
  if (!copy) return;
  TakeText(member, which, copy);
}

CSdpKeyField* CSdpMediaEncoder::EnsureKey() {
  if (!m_key) m_key = px::CreateObjectWith<CSdpKeyField>(*this);
  return m_key;
}

CSdpConnectionField* CSdpMediaEncoder::EnsureConnection() {
  if (!m_connection) m_connection = px::CreateObjectWith<CSdpConnectionField>(*this);
  return m_connection;
}

CSdpBandwidthField* CSdpMediaEncoder::EnsureFirstBandwidth() {
  if (!m_bandwidths.empty()) return m_bandwidths.front();
  CSdpBandwidthField* field = px::CreateObjectWith<CSdpBandwidthField>(*this);
  if (!field) return nullptr;
  if (!px::TryAppend(m_bandwidths, field)) {
    px::DestroyObject(field);
    return nullptr;
  }
  return field;
}

void CSdpMediaEncoder::SetInformation(const char* text, int32_t length) {
  if (!px::IsAcceptableHostText(text, length)) return;
  px::SdpLockGuard lock(GetLock());
  ReplaceText(&m_information, kOwnInformation, text, length);
}

void CSdpMediaEncoder::SetMediaType(int32_t type) {
  px::SdpLockGuard lock(GetLock());
  m_mediaType = type;
  m_mediaNameAsRead = false; // written from the code from now on
}

// A protocol code set on a parsed section: the m= line is then written from
// the codes, no longer as it was read.
void CSdpMediaEncoder::SetTransport(int32_t transport) {
  px::SdpLockGuard lock(GetLock());
  m_transport = transport;
  m_protocolAsRead = false;
}

void CSdpMediaEncoder::SetLowerTransport(int32_t lowerTransport) {
  px::SdpLockGuard lock(GetLock());
  // The lower transport is not part of the written m= line, so it leaves a
  // parsed protocol as read: ending it here would write RTP/SAVPF as RTP/AVP.
  m_lowerTransport = lowerTransport;
}

void CSdpMediaEncoder::SetProfile(int32_t profile) {
  px::SdpLockGuard lock(GetLock());
  m_profile = profile;
  m_protocolAsRead = false;
}

void CSdpMediaEncoder::SetProtocolText(const char* text, int32_t length) {
  if (length <= 0 || !px::IsAcceptableHostToken(text, length)) return;
  px::SdpLockGuard lock(GetLock());
  char* copy = px::CopyHostText(*this, text, length);
  if (!copy) return;
  TakeText(&m_protocolText, kOwnProtocolText, copy);
  // The text is written as it stands, so no code may add to it.
  m_protocolAsRead = false;
  m_transport = 65535;      // SDP_TRANSPORT_UNKNOWN
  m_profile = 65535;        // SDP_PROFILE_NONE
  m_lowerTransport = 65535; // SDP_LOWER_UNKNOWN
}

void CSdpMediaEncoder::SetPort(int32_t port) {
  px::SdpLockGuard lock(GetLock());
  m_port = port;
}

void CSdpMediaEncoder::SetNumPorts(int32_t numPorts) {
  px::SdpLockGuard lock(GetLock());
  m_numPorts = numPorts;
}

void CSdpMediaEncoder::Reserved() {}

void CSdpMediaEncoder::SetKeyMethod(int32_t method) {
  px::SdpLockGuard lock(GetLock());
  if (CSdpKeyField* key = EnsureKey()) key->SetMethod(method);
}

void CSdpMediaEncoder::SetKeyData(const char* text, int32_t length) {
  if (!px::IsAcceptableHostText(text, length)) return;
  px::SdpLockGuard lock(GetLock());
  const bool made = !m_key;
  if (CSdpKeyField* key = EnsureKey()) DropIfNotStored(made, key->SetKeyData(text, length), &m_key);
}

void CSdpMediaEncoder::RemoveKey() {
  px::SdpLockGuard lock(GetLock());
  px::DestroyObject(m_key);
  m_key = nullptr;
}

void CSdpMediaEncoder::AddBandwidth(const char* typeName, const char* valueText,
                                    int32_t typeNameLength, int32_t valueTextLength) {
  if (!TypeNameText(typeName, typeNameLength) || !OptionalText(valueText, valueTextLength)) return;
  px::SdpLockGuard lock(GetLock());
  CSdpBandwidthField* field = px::CreateObjectWith<CSdpBandwidthField>(*this);
  if (!field) return;
  if (!field->SetTypeByName(typeName, typeNameLength)) {
    px::DestroyObject(field);
    return;
  }
  if (valueText && valueTextLength > 0) field->SetValue(px::ParseDecimal32(valueText));
  if (!px::TryAppend(m_bandwidths, field)) px::DestroyObject(field);
}

void CSdpMediaEncoder::SetBandwidthType(const char* typeName, int32_t length) {
  if (!px::IsAcceptableHostName(typeName, length)) return;
  px::SdpLockGuard lock(GetLock());
  const bool made = m_bandwidths.empty();
  CSdpBandwidthField* field = EnsureFirstBandwidth();
  if (!field || field->SetTypeByName(typeName, length) || !made) return;
  // The line made for a name that could not be copied goes again.
  px::DestroyObject(field);
  m_bandwidths.erase(m_bandwidths.begin());
}

void CSdpMediaEncoder::SetBandwidthValue(int32_t value) {
  px::SdpLockGuard lock(GetLock());
  if (CSdpBandwidthField* field = EnsureFirstBandwidth()) field->SetValue(value);
}

void CSdpMediaEncoder::RemoveBandwidth(const char* typeName, const char* valueText) {
  px::SdpLockGuard lock(GetLock());
  if (m_bandwidths.empty() || (!typeName && !valueText)) return;
  for (auto it = m_bandwidths.begin(); it != m_bandwidths.end() && *it; ++it) {
    if (px::BandwidthMatches(**it, typeName, valueText)) {
      px::DestroyObject(*it);
      m_bandwidths.erase(it);
      return;
    }
  }
}

void CSdpMediaEncoder::RemoveFirstBandwidth() {
  px::SdpLockGuard lock(GetLock());
  if (m_bandwidths.empty()) return;
  px::DestroyObject(m_bandwidths.front());
  m_bandwidths.erase(m_bandwidths.begin());
}

void CSdpMediaEncoder::SetConnectionNetType(int32_t netType) {
  px::SdpLockGuard lock(GetLock());
  if (CSdpConnectionField* c = EnsureConnection()) c->SetNetType(netType);
}

void CSdpMediaEncoder::SetConnectionAddrType(int32_t addrType) {
  px::SdpLockGuard lock(GetLock());
  if (CSdpConnectionField* c = EnsureConnection()) c->SetAddrType(addrType);
}

void CSdpMediaEncoder::SetConnectionAddress(const char* text, int32_t length) {
  if (!px::IsAcceptableHostToken(text, length)) return;
  px::SdpLockGuard lock(GetLock());
  const bool made = !m_connection;
  if (CSdpConnectionField* c = EnsureConnection()) {
    DropIfNotStored(made, c->SetAddress(text, length), &m_connection);
  }
}

void CSdpMediaEncoder::SetConnectionTtl(uint8_t ttl) {
  px::SdpLockGuard lock(GetLock());
  if (CSdpConnectionField* c = EnsureConnection()) c->SetTtl(ttl);
}

void CSdpMediaEncoder::SetConnectionNumAddresses(uint8_t numAddresses) {
  px::SdpLockGuard lock(GetLock());
  if (CSdpConnectionField* c = EnsureConnection()) c->SetNumAddresses(numAddresses);
}

void CSdpMediaEncoder::RemoveConnection() {
  px::SdpLockGuard lock(GetLock());
  px::DestroyObject(m_connection);
  m_connection = nullptr;
}

CSdpMediaAttributeField* CSdpMediaEncoder::EnsureAddedField(bool* created) {
  *created = false;
  if (m_addedField) return m_addedField;
  CSdpMediaAttributeField* field = px::CreateObjectWith<CSdpMediaAttributeField>(*this);
  if (!field) return nullptr;
  if (!px::TryAppend(m_attributes, field)) {
    px::DestroyObject(field);
    return nullptr;
  }
  *created = true;
  m_addedField = field;
  return field;
}

void CSdpMediaEncoder::AddAttribute(const char* name, const char* value, int32_t nameLength,
                                    int32_t valueLength) {
  if (!px::IsAcceptableHostName(name, nameLength) || !OptionalText(value, valueLength)) return;
  px::SdpLockGuard lock(GetLock());
  // rtpmap, and every shorter name that begins it (rtp, RTPMAP...), gives an
  // rtpmap entry, whose payload type the m= line lists. The entry's storage
  // and its place in the list are had before the pair is stored, so that a
  // refused allocation leaves neither a pair without its entry nor the reverse.
  const size_t nameLen = static_cast<size_t>(nameLength);
  const size_t compared = nameLen < 6 ? nameLen : 6;
  const bool rtpMapNamed = value && valueLength > 0 && compared > 0 &&
                           px::StartsWithNoCase(name, nameLen, "rtpmap", compared);
  CRtpMapDescriptor* entry = nullptr;
  // A section with formats of its own lists the entry's payload type too:
  // read from the same bytes the pair will hold, and made ready here.
  SdpMediaFormat listed{nullptr, 0, SdpMediaFormat::kNotANumber, false};
  if (rtpMapNamed) {
    entry = px::CreateObject<CRtpMapDescriptor>(m_getRc);
    if (!entry) return;
    if (!MakeRoomForOne(m_rtpMaps) ||
        (entry->Parse(value, static_cast<uint32_t>(valueLength)) == px::kSdpOk &&
         !PrepareListedPayloadType(entry->GetPayloadType(), &listed))) {
      px::DestroyObject(entry);
      return;
    }
  }
  // Every attribute added here lives in one field: for a built section its
  // first, for a parsed one a field after the lines of the parse.
  bool created = false;
  CSdpMediaAttributeField* field = EnsureAddedField(&created);
  if (!field || !field->SetPair(name, value, nameLength, valueLength)) {
    if (created) {
      // The field made for the pair goes again (it is the list's last).
      m_attributes.pop_back();
      m_addedField = nullptr;
      px::DestroyObject(field);
    }
    px::DestroyObject(entry);
    FinishPreparedFormat(listed, false);
    return;
  }
  const bool entryAdded = entry && AddRtpMapForLastPair(entry);
  FinishPreparedFormat(listed, entryAdded);
}

bool CSdpMediaEncoder::AddRtpMapForLastPair(CRtpMapDescriptor* entry) {
  // The entry is parsed from the pair's own stored copy, which is
  // NUL-terminated and never longer than the host's valueLength: nothing of
  // the host's text beyond that is read.
  const CSdpMediaAttributeField* field = m_addedField;
  const char* pairName = nullptr;
  const char* stored = nullptr;
  // A value that is no rtpmap keeps its pair and gives no entry; the room
  // made for the entry makes the append one that cannot fail.
  if (field->GetPair(static_cast<uint32_t>(field->GetPairCount() - 1), &pairName, &stored) != 0 ||
      !stored || entry->Parse(stored, static_cast<uint32_t>(std::strlen(stored))) != px::kSdpOk ||
      !px::TryAppend(m_rtpMaps, entry)) {
    px::DestroyObject(entry);
    return false;
  }
  return true;
}

void CSdpMediaEncoder::RemoveAttribute(const char* name, int32_t /*nameLength*/) {
  if (!name) return;
  px::SdpLockGuard lock(GetLock());
  for (auto it = m_attributes.begin(); it != m_attributes.end(); ++it) {
    if (!*it) continue;
    // The format that heads a parsed fmtp line goes with the whole line: its
    // parameters are no attributes of their own.
    if ((*it)->IsFmtpLine() && (*it)->FindPair(name) == 0) {
      if (*it == m_addedField) m_addedField = nullptr;
      CSdpMediaAttributeLine::Destroy(*this, *it);
      m_attributes.erase(it);
      return;
    }
    // Only a line that this call left without pairs goes (and ends the
    // walk); a bare a= line, which has none from its parse, stays.
    const int32_t before = (*it)->GetPairCount();
    (*it)->RemovePair(*this, name);
    if (before > 0 && (*it)->GetPairCount() == 0) {
      if (*it == m_addedField) m_addedField = nullptr;
      CSdpMediaAttributeLine::Destroy(*this, *it);
      m_attributes.erase(it);
      return;
    }
  }
}

void CSdpMediaEncoder::RemoveEveryAttribute(const char* name, int32_t /*nameLength*/) {
  if (!name) return;
  px::SdpLockGuard lock(GetLock());
  // One pass over the fields, the kept ones moving up: removing every line
  // of a name costs the same as walking the lines once.
  size_t kept = 0;
  for (size_t i = 0; i < m_attributes.size(); ++i) {
    CSdpMediaAttributeLine* field = m_attributes[i];
    bool goes = false;
    if (field) {
      // The format that heads a parsed fmtp line goes with the whole line.
      const int32_t before = field->GetPairCount();
      goes = field->IsFmtpLine() && field->FindPair(name) == 0;
      if (!goes) {
        field->RemoveEveryPair(*this, name);
        goes = before > 0 && field->GetPairCount() == 0;
      }
    }
    if (goes) {
      if (field == m_addedField) m_addedField = nullptr;
      CSdpMediaAttributeLine::Destroy(*this, field);
      continue;
    }
    m_attributes[kept++] = field;
  }
  m_attributes.erase(m_attributes.begin() + static_cast<std::ptrdiff_t>(kept), m_attributes.end());
}

int32_t CSdpMediaEncoder::AddFormat(const char* text, int32_t length) {
  // The host-text rule of every setter first; the format's own rule (one
  // token, no blanks either) follows in AppendFormat.
  if (!px::IsAcceptableHostText(text, length)) return -1;
  px::SdpLockGuard lock(GetLock());
  return AppendFormat(text, length) ? 0 : -1;
}

void CSdpMediaEncoder::RemoveFormats() {
  px::SdpLockGuard lock(GetLock());
  CSdpMediaDescriptor::RemoveFormats();
}
