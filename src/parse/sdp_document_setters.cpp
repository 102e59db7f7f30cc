// The encoder's document setters. Each takes the document's lock, so that a
// query reading a list or a string on another thread never sees it half
// changed (the encoder holds its own lock first); it does so through
// ChangeGuard, which also marks the document as changed since its parse.
// Every copy is made before the value it replaces is freed, so a failed
// allocation changes nothing.
#include "parse/sdp_document.h"

#include "fields/attribute_field.h"
#include "fields/bandwidth_field.h"
#include "fields/connection_field.h"
#include "fields/key_field.h"
#include "fields/origin_field.h"
#include "fields/time_field.h"
#include "media/media_descriptor.h"
#include "scan/text_util.h"

#include <cstddef>

namespace {
// A field that a setter made for a value it then could not store goes again:
// a refused allocation leaves the document as it was, not with an empty line
// object that the queries would report.
template <class Field> void DropIfNotStored(bool made, bool stored, Field** field) {
  if (!made || stored) return;
  px::DestroyObject(*field);
  *field = nullptr;
}
} // namespace

void CSdpDocument::ReplaceText(char** member, const char* t, int32_t len) {
  char* copy = px::CopyHostText(*this, t, len);
  if (!copy) return;
  FreeText(*member);
  *member = copy;
}

namespace {
// Below this many entries a walk of the list is as quick as the key counts.
constexpr size_t kKeyCountsFrom = 8;
} // namespace

void CSdpDocument::RemoveListText(px::SdpList<char*>& list, px::SdpTextKeyCounts& keys,
                                  const char* t) {
  if (!t) return;
  if (list.size() >= kKeyCountsFrom && (!keys.Ready() || keys.Total() != list.size())) {
    keys.Build(list.data(), list.size()); // not Ready when refused: the walk answers alone
  }
  const bool counted = keys.Ready() && keys.Total() == list.size();
  const uint64_t key = counted ? px::SdpTextKeyCounts::KeyOf(t) : 0;
  if (counted && !keys.MayHold(key)) return;
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (px::EqualsNoCase(*it, t)) {
      if (counted) keys.Remove(key); // equal without regard to case: the same key
      FreeText(*it);                 // a parsed entry lives in the arena
      list.erase(it);
      return;
    }
  }
}

void CSdpDocument::AddListText(px::SdpList<char*>& list, px::SdpTextKeyCounts& keys, const char* t,
                               int32_t len) {
  char* copy = px::CopyHostText(*this, t, len);
  if (!copy) return;
  // An entry equal to t gives up its place: the list shrinks by one before
  // the copy is appended, so that append needs no new storage.
  RemoveListText(list, keys, t);
  const bool counted = keys.Ready() && keys.Total() == list.size();
  if (!px::TryAppend(list, copy)) {
    Free(copy);
    return;
  }
  // Counts that cannot grow are dropped, and made again by a later call.
  if (counted) keys.Add(px::SdpTextKeyCounts::KeyOf(copy));
}

CSdpOriginField* CSdpDocument::EnsureOrigin() {
  if (!m_origin) m_origin = px::CreateObjectWith<CSdpOriginField>(*this);
  return m_origin;
}

CSdpConnectionField* CSdpDocument::EnsureConnection() {
  if (!m_connection) m_connection = px::CreateObjectWith<CSdpConnectionField>(*this);
  return m_connection;
}

CSdpKeyField* CSdpDocument::EnsureKey() {
  if (!m_key) m_key = px::CreateObjectWith<CSdpKeyField>(*this);
  return m_key;
}

CSdpBandwidthField* CSdpDocument::EnsureFirstBandwidth() {
  if (!m_bandwidths.empty()) return m_bandwidths.front();
  CSdpBandwidthField* field = px::CreateObjectWith<CSdpBandwidthField>(*this);
  if (field && !px::TryAppend(m_bandwidths, field)) {
    px::DestroyObject(field);
    field = nullptr;
  }
  return field;
}

CSdpTimeField* CSdpDocument::EnsureFirstTime() {
  if (!m_times.empty()) return m_times.front();
  CSdpTimeField* field = px::CreateObjectWith<CSdpTimeField>(*this);
  if (field && !px::TryAppend(m_times, field)) {
    px::DestroyObject(field);
    field = nullptr;
  }
  return field;
}

void CSdpDocument::SetVersion(int32_t v) {
  ChangeGuard change(*this);
  m_version = v;
}

void CSdpDocument::SetSessionName(const char* t, int32_t len) {
  ChangeGuard change(*this);
  ReplaceText(&m_sessionName, t, len);
}

void CSdpDocument::SetInformation(const char* t, int32_t len) {
  ChangeGuard change(*this);
  ReplaceText(&m_information, t, len);
}

void CSdpDocument::SetUri(const char* t, int32_t len) {
  ChangeGuard change(*this);
  ReplaceText(&m_uri, t, len);
}

void CSdpDocument::SetOriginUserName(const char* t, int32_t len) {
  ChangeGuard change(*this);
  const bool made = !m_origin;
  if (CSdpOriginField* origin = EnsureOrigin()) {
    DropIfNotStored(made, origin->SetUserName(t, len), &m_origin);
  }
}

void CSdpDocument::SetOriginAddress(const char* t, int32_t len) {
  ChangeGuard change(*this);
  const bool made = !m_origin;
  if (CSdpOriginField* origin = EnsureOrigin()) {
    DropIfNotStored(made, origin->SetAddress(t, len), &m_origin);
  }
}

void CSdpDocument::SetOriginSessionId(int64_t v) {
  ChangeGuard change(*this);
  if (CSdpOriginField* origin = EnsureOrigin()) origin->SetSessionId(v);
}

void CSdpDocument::SetOriginSessionVersion(int64_t v) {
  ChangeGuard change(*this);
  if (CSdpOriginField* origin = EnsureOrigin()) origin->SetSessionVersion(v);
}

void CSdpDocument::RenewOriginSessionVersion(int64_t clock) {
  ChangeGuard change(*this);
  if (CSdpOriginField* origin = EnsureOrigin()) origin->RenewSessionVersion(clock);
}

void CSdpDocument::SetOriginNetType(int32_t v) {
  ChangeGuard change(*this);
  if (CSdpOriginField* origin = EnsureOrigin()) origin->SetNetType(v);
}

void CSdpDocument::SetOriginAddrType(int32_t v) {
  ChangeGuard change(*this);
  if (CSdpOriginField* origin = EnsureOrigin()) origin->SetAddrType(v);
}

void CSdpDocument::SetConnectionAddress(const char* t, int32_t len) {
  ChangeGuard change(*this);
  const bool made = !m_connection;
  if (CSdpConnectionField* conn = EnsureConnection()) {
    DropIfNotStored(made, conn->SetAddress(t, len), &m_connection);
  }
}

void CSdpDocument::SetConnectionAddrType(int32_t v) {
  ChangeGuard change(*this);
  if (CSdpConnectionField* conn = EnsureConnection()) conn->SetAddrType(v);
}

void CSdpDocument::SetConnectionNetType(int32_t v) {
  ChangeGuard change(*this);
  if (CSdpConnectionField* conn = EnsureConnection()) conn->SetNetType(v);
}

void CSdpDocument::SetConnectionTtl(uint8_t v) {
  ChangeGuard change(*this);
  if (CSdpConnectionField* conn = EnsureConnection()) conn->SetTtl(v);
}

void CSdpDocument::SetConnectionNumAddresses(uint8_t v) {
  ChangeGuard change(*this);
  if (CSdpConnectionField* conn = EnsureConnection()) conn->SetNumAddresses(v);
}

void CSdpDocument::SetKeyMethod(int32_t v) {
  ChangeGuard change(*this);
  if (CSdpKeyField* key = EnsureKey()) key->SetMethod(v);
}

void CSdpDocument::SetKeyData(const char* t, int32_t len) {
  ChangeGuard change(*this);
  const bool made = !m_key;
  if (CSdpKeyField* key = EnsureKey()) DropIfNotStored(made, key->SetKeyData(t, len), &m_key);
}

void CSdpDocument::AddEmail(const char* t, int32_t len) {
  ChangeGuard change(*this);
  AddListText(m_emails, m_emailKeys, t, len);
}

void CSdpDocument::AddPhone(const char* t, int32_t len) {
  ChangeGuard change(*this);
  AddListText(m_phones, m_phoneKeys, t, len);
}

void CSdpDocument::RemoveEmail(const char* t) {
  ChangeGuard change(*this);
  RemoveListText(m_emails, m_emailKeys, t);
}

void CSdpDocument::RemovePhone(const char* t) {
  ChangeGuard change(*this);
  RemoveListText(m_phones, m_phoneKeys, t);
}

void CSdpDocument::SetAttribute(const char* name, const char* value, int32_t nameLen,
                                int32_t valueLen) {
  ChangeGuard change(*this);
  // Every pair added here goes on one line object: a built description's
  // only one, or, after a parse, one of its own after the parsed lines, so
  // that what is added comes after what was read.
  if (m_addedAttributes) {
    m_addedAttributes->SetPair(name, value, nameLen, valueLen);
    return;
  }
  CSdpAttributeField* field = px::CreateObjectWith<CSdpAttributeField>(*this);
  if (!field) return;
  field->SetPair(name, value, nameLen, valueLen);
  // A field left without its pair (no memory, or a pair the field refused)
  // would end the written a= lines early: keep none rather than an empty one.
  if (field->GetPairCount() == 0 || !px::TryAppend(m_attributes, field)) {
    px::DestroyObject(field);
    return;
  }
  m_addedAttributes = field;
}

void CSdpDocument::RemoveAttribute(const char* name) {
  if (!name) return;
  ChangeGuard change(*this);
  for (auto it = m_attributes.begin(); it != m_attributes.end(); ++it) {
    // The format that heads a parsed fmtp line goes with the whole line: its
    // parameters are no attributes of their own.
    // A bare a= line (no pairs) is passed over: only a line this call leaves
    // empty goes.
    const bool wholeLine = (*it)->HeadsFmtpLine(name);
    const int32_t before = (*it)->GetPairCount();
    if (!wholeLine) (*it)->RemovePair(*this, name);
    if (wholeLine || (before > 0 && (*it)->GetPairCount() == 0)) {
      if (*it == m_addedAttributes) m_addedAttributes = nullptr;
      CSdpAttributeLine::Destroy(*this, *it);
      m_attributes.erase(it);
      return;
    }
  }
}

void CSdpDocument::RemoveEveryAttribute(const char* name) {
  if (!name) return;
  ChangeGuard change(*this);
  // One pass over the fields, the kept ones moving up: removing every line
  // of a name costs the same as walking the lines once.
  size_t kept = 0;
  for (size_t i = 0; i < m_attributes.size(); ++i) {
    CSdpAttributeLine* field = m_attributes[i];
    const int32_t before = field->GetPairCount();
    const bool wholeLine = field->HeadsFmtpLine(name);
    if (!wholeLine) field->RemoveEveryPair(*this, name);
    if (wholeLine || (before > 0 && field->GetPairCount() == 0)) {
      if (field == m_addedAttributes) m_addedAttributes = nullptr;
      CSdpAttributeLine::Destroy(*this, field);
      continue;
    }
    m_attributes[kept++] = field;
  }
  m_attributes.erase(m_attributes.begin() + static_cast<std::ptrdiff_t>(kept), m_attributes.end());
}

void CSdpDocument::SetBandwidthType(const char* name, int32_t len) {
  ChangeGuard change(*this);
  const bool made = m_bandwidths.empty();
  CSdpBandwidthField* bw = EnsureFirstBandwidth();
  if (!bw || bw->SetTypeByName(name, len) || !made) return;
  // The line made for a name that could not be copied goes again.
  px::DestroyObject(bw);
  m_bandwidths.erase(m_bandwidths.begin());
}

void CSdpDocument::SetBandwidthValue(int32_t v) {
  ChangeGuard change(*this);
  if (CSdpBandwidthField* bw = EnsureFirstBandwidth()) bw->SetValue(v);
}

void CSdpDocument::RemoveFirstBandwidth() {
  ChangeGuard change(*this);
  if (m_bandwidths.empty()) return;
  px::DestroyObject(m_bandwidths.front());
  m_bandwidths.erase(m_bandwidths.begin());
}

void CSdpDocument::SetStartTime(const char* t, int32_t /*len: the text is read to its NUL*/) {
  if (!t) return;
  ChangeGuard change(*this);
  if (CSdpTimeField* time = EnsureFirstTime()) time->SetStartTime(t);
}

void CSdpDocument::SetStopTime(const char* t, int32_t /*len: the text is read to its NUL*/) {
  if (!t) return;
  ChangeGuard change(*this);
  if (CSdpTimeField* time = EnsureFirstTime()) time->SetStopTime(t);
}

void CSdpDocument::DeleteKey() {
  ChangeGuard change(*this);
  px::DestroyObject(m_key);
  m_key = nullptr;
}

void CSdpDocument::ClearInformation() {
  ChangeGuard change(*this);
  FreeText(m_information);
  m_information = nullptr;
}

void CSdpDocument::ClearUri() {
  ChangeGuard change(*this);
  FreeText(m_uri);
  m_uri = nullptr;
}

void CSdpDocument::ClearSessionName() {
  ChangeGuard change(*this);
  FreeText(m_sessionName);
  m_sessionName = nullptr;
}

bool CSdpDocument::AddMedia(CSdpMediaDescriptor* media) {
  if (!media) return false;
  ChangeGuard change(*this);
  // A built section answers GetTrackId with its position, as a parsed one
  // does, until a control attribute gives it another id.
  media->SetTrackIndex(static_cast<int32_t>(m_media.size()));
  return px::TryAppend(m_media, media);
}

void CSdpDocument::RemoveMedia(Plexwood::NetworkStreaming::ISdpMediaInfo* media) {
  if (!media) return;
  ChangeGuard change(*this);
  for (auto it = m_media.begin(); it != m_media.end(); ++it) {
    // Compared as ISdpMediaInfo addresses: that is what the host holds.
    if (static_cast<Plexwood::NetworkStreaming::ISdpMediaInfo*>(*it) == media) {
      px::DestroyObject(*it);
      m_media.erase(it);
      return;
    }
  }
}
