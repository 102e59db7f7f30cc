#include "encode/sdp_encoder.h"

#include "encode/bandwidth_match.h"
#include "encode/media_encoder.h"
#include "fields/bandwidth_field.h"
#include "frame/alloc_hooks.h"
#include "nettools/px_net_tools.h"
#include "parse/sdp_document.h"
#include "scan/text_util.h"

using Plexwood::NetworkStreaming::ISdpDecoder;
using Plexwood::NetworkStreaming::ISdpEncoder;
using Plexwood::NetworkStreaming::ISdpMediaInfo;
using Plexwood::NetworkStreaming::ISdpMediaInfoEncoder;

namespace {
// The guards of the text setters. A text that holds a line end or a NUL
// within its length is refused whole (px::IsAcceptableHostText): written as
// it stands it would add lines to the description or cut one short.
bool HasText(const char* text, int32_t length) {
  return length > 0 && px::IsAcceptableHostText(text, length);
}
// An optional second text (an attribute's value, a bandwidth's value): one
// that is not used (null, or a length of 0 or less) passes.
bool OptionalText(const char* text, int32_t length) {
  return !text || length <= 0 || px::IsAcceptableHostText(text, length);
}
// A bandwidth type name: a negative length takes none of its bytes.
bool TypeNameText(const char* name, int32_t length) {
  return name && (length < 0 || px::IsAcceptableHostName(name, length));
}
} // namespace

CSdpEncoder::CSdpEncoder(px::SdpResourceCallback getRc)
    : CSdpDecoder(getRc, px::SdpReads::kLocked),
      m_mediaEncoders(px::SdpAllocator<MediaEntry>(*this)),
      m_text(static_cast<const px::SdpAllocHooks&>(*this)) {
  // A text parsed on the encoder is there to be edited: its sections are
  // media encoders.
  m_sectionFactory = &CSdpMediaEncoder::CreateParsed;
}

CSdpEncoder* CSdpEncoder::Create(px::SdpResourceCallback getRc) {
  CSdpEncoder* encoder = px::CreateObject<CSdpEncoder>(getRc);
  if (!encoder) return nullptr;
  // An encoder without its document could build nothing, and one whose
  // origin is missing would write the session id 0 once an address is set:
  // either is no encoder, so the host gets none.
  CSdpDocument* document =
      px::CreateObjectWith<CSdpDocument>(static_cast<const px::SdpAllocHooks&>(*encoder));
  if (document) {
    encoder->m_document = document;
    document->SetOriginSessionId(px_net_tools::GetSessionValue(encoder));
  }
  if (!document || !document->GetOrigin()) {
    px::DestroyObject(encoder);
    return nullptr;
  }
  return encoder;
}

CSdpEncoder::~CSdpEncoder() {
  m_text.Discard();
  // The document owns every section, those made by AddMedia included.
  px::DestroyObject(m_document);
  m_document = nullptr;
  m_mediaEncoders.clear();
}

uint32_t CSdpEncoder::AddRef() { return AddRefImpl(); }
uint32_t CSdpEncoder::Release() { return ReleaseImpl(); }

void CSdpEncoder::DeleteThis() { px::DestroyObject(this); }

bool CSdpEncoder::Parse(const char* text, uint32_t length) {
  px::SdpLockGuard guard(m_lock);
  // The old document goes, and with it the sections this list remembers.
  m_mediaEncoders.clear();
  return CSdpDecoder::Parse(text, length);
}

void CSdpEncoder::SetTolerant(bool tolerant) {
  px::SdpLockGuard guard(m_lock);
  CSdpDecoder::SetTolerant(tolerant);
}

bool CSdpEncoder::IsTolerant() {
  px::SdpLockGuard guard(m_lock);
  return CSdpDecoder::IsTolerant();
}

const char* CSdpEncoder::GetRejection(uint32_t* line, char* type) {
  px::SdpLockGuard guard(m_lock);
  return CSdpDecoder::GetRejection(line, type);
}

uint32_t CSdpEncoder::GetWarningCount() {
  px::SdpLockGuard guard(m_lock);
  return CSdpDecoder::GetWarningCount();
}

const char* CSdpEncoder::GetWarningAt(uint32_t index, uint32_t* line, char* type) {
  px::SdpLockGuard guard(m_lock);
  return CSdpDecoder::GetWarningAt(index, line, type);
}

void CSdpEncoder::RenewSessionVersion() {
  // The clock's value, or the next after the version held when that is
  // higher: a parsed description may carry a version above the clock.
  const int64_t clock = px_net_tools::GetSessionValue(this);
  px::SdpLockGuard lock(m_lock);
  if (m_document) m_document->RenewOriginSessionVersion(clock);
}

// The common course of a change: renew, lock, check the arguments, call the
// document's setter. A failed check still renews.
template <class Setter> void CSdpEncoder::Change(bool argumentsOk, Setter&& setter) {
  RenewSessionVersion();
  px::SdpLockGuard lock(m_lock);
  if (argumentsOk && m_document) setter(*m_document);
}

void CSdpEncoder::SetVersion(int32_t version) {
  Change(true, [&](CSdpDocument& d) { d.SetVersion(version); });
}

void CSdpEncoder::SetSessionName(const char* text, int32_t length) {
  Change(HasText(text, length), [&](CSdpDocument& d) { d.SetSessionName(text, length); });
}

void CSdpEncoder::SetSessionInformation(const char* text, int32_t length) {
  Change(HasText(text, length), [&](CSdpDocument& d) { d.SetInformation(text, length); });
}

void CSdpEncoder::SetUri(const char* text, int32_t length) {
  Change(HasText(text, length), [&](CSdpDocument& d) { d.SetUri(text, length); });
}

void CSdpEncoder::SetOriginUserName(const char* text, int32_t length) {
  Change(HasText(text, length), [&](CSdpDocument& d) { d.SetOriginUserName(text, length); });
}

void CSdpEncoder::SetOriginSessionId(int64_t id) {
  Change(true, [&](CSdpDocument& d) { d.SetOriginSessionId(id); });
}

void CSdpEncoder::SetOriginSessionVersion(int64_t version) {
  // The target of the renewal: it does not renew itself.
  px::SdpLockGuard lock(m_lock);
  if (m_document) m_document->SetOriginSessionVersion(version);
}

void CSdpEncoder::SetOriginNetType(int32_t netType) {
  Change(true, [&](CSdpDocument& d) { d.SetOriginNetType(netType); });
}

void CSdpEncoder::SetOriginAddrType(int32_t addrType) {
  Change(true, [&](CSdpDocument& d) { d.SetOriginAddrType(addrType); });
}

void CSdpEncoder::SetOriginAddress(const char* text, int32_t length) {
  // An empty address is allowed: it is still an address.
  Change(px::IsAcceptableHostToken(text, length),
         [&](CSdpDocument& d) { d.SetOriginAddress(text, length); });
}

void CSdpEncoder::SetConnectionNetType(int32_t netType) {
  Change(true, [&](CSdpDocument& d) { d.SetConnectionNetType(netType); });
}

void CSdpEncoder::SetConnectionAddrType(int32_t addrType) {
  Change(true, [&](CSdpDocument& d) { d.SetConnectionAddrType(addrType); });
}

void CSdpEncoder::SetConnectionAddress(const char* text, int32_t length) {
  Change(HasText(text, length) && px::IsAcceptableHostToken(text, length),
         [&](CSdpDocument& d) { d.SetConnectionAddress(text, length); });
}

void CSdpEncoder::SetConnectionTtl(uint8_t ttl) {
  Change(true, [&](CSdpDocument& d) { d.SetConnectionTtl(ttl); });
}

void CSdpEncoder::SetConnectionNumAddresses(uint8_t numAddresses) {
  Change(true, [&](CSdpDocument& d) { d.SetConnectionNumAddresses(numAddresses); });
}

void CSdpEncoder::SetKeyMethod(int32_t method) {
  Change(true, [&](CSdpDocument& d) { d.SetKeyMethod(method); });
}

void CSdpEncoder::SetKeyData(const char* text, int32_t length) {
  Change(HasText(text, length), [&](CSdpDocument& d) { d.SetKeyData(text, length); });
}

void CSdpEncoder::AddEmail(const char* text, int32_t length) {
  Change(HasText(text, length), [&](CSdpDocument& d) { d.AddEmail(text, length); });
}

void CSdpEncoder::AddPhone(const char* text, int32_t length) {
  Change(HasText(text, length), [&](CSdpDocument& d) { d.AddPhone(text, length); });
}

void CSdpEncoder::AddAttribute(const char* name, const char* value, int32_t nameLength,
                               int32_t valueLength) {
  Change(HasText(name, nameLength) && px::IsAcceptableHostName(name, nameLength) &&
             OptionalText(value, valueLength),
         [&](CSdpDocument& d) { d.SetAttribute(name, value, nameLength, valueLength); });
}

void CSdpEncoder::SetBandwidthType(const char* typeName, int32_t length) {
  Change(HasText(typeName, length) && px::IsAcceptableHostName(typeName, length),
         [&](CSdpDocument& d) { d.SetBandwidthType(typeName, length); });
}

void CSdpEncoder::SetBandwidthValue(int32_t value) {
  Change(true, [&](CSdpDocument& d) { d.SetBandwidthValue(value); });
}

void CSdpEncoder::SetStartTime(const char* text, int32_t length) {
  Change(HasText(text, length), [&](CSdpDocument& d) { d.SetStartTime(text, length); });
}

void CSdpEncoder::SetStopTime(const char* text, int32_t length) {
  Change(HasText(text, length), [&](CSdpDocument& d) { d.SetStopTime(text, length); });
}

void CSdpEncoder::RemoveKey() {
  Change(true, [&](CSdpDocument& d) { d.DeleteKey(); });
}

void CSdpEncoder::RemoveEmail(const char* text) {
  Change(text != nullptr, [&](CSdpDocument& d) { d.RemoveEmail(text); });
}

void CSdpEncoder::RemovePhone(const char* text) {
  Change(text != nullptr, [&](CSdpDocument& d) { d.RemovePhone(text); });
}

void CSdpEncoder::RemoveAttribute(const char* name) {
  Change(name != nullptr, [&](CSdpDocument& d) { d.RemoveAttribute(name); });
}

void CSdpEncoder::RemoveEveryAttribute(const char* name) {
  Change(name != nullptr, [&](CSdpDocument& d) { d.RemoveEveryAttribute(name); });
}

void CSdpEncoder::RemoveSessionInformation() {
  Change(true, [&](CSdpDocument& d) { d.ClearInformation(); });
}

void CSdpEncoder::RemoveUri() {
  Change(true, [&](CSdpDocument& d) { d.ClearUri(); });
}

void CSdpEncoder::RemoveSessionName() {
  Change(true, [&](CSdpDocument& d) { d.ClearSessionName(); });
}

void CSdpEncoder::RemoveFirstBandwidth() {
  Change(true, [&](CSdpDocument& d) { d.RemoveFirstBandwidth(); });
}

void CSdpEncoder::AddBandwidth(const char* typeName, const char* valueText, int32_t typeNameLength,
                               int32_t valueTextLength) {
  // Adding a bandwidth is not a change of the session: no renewal.
  px::SdpLockGuard lock(m_lock);
  if (!m_document || !TypeNameText(typeName, typeNameLength) ||
      !OptionalText(valueText, valueTextLength)) {
    return;
  }
  CSdpBandwidthField* field =
      px::CreateObjectWith<CSdpBandwidthField>(static_cast<const px::SdpAllocHooks&>(*this));
  if (!field) return;
  if (!field->SetTypeByName(typeName, typeNameLength)) {
    px::DestroyObject(field);
    return;
  }
  if (valueText && valueTextLength > 0) field->SetValue(px::ParseDecimal32(valueText));
  m_document->AddBandwidth(field); // deletes the field when it cannot be stored
}

void CSdpEncoder::RemoveBandwidth(const char* typeName, const char* valueText) {
  px::SdpLockGuard lock(m_lock);
  if (!m_document || (!typeName && !valueText)) return;
  for (uint32_t i = 0;; ++i) {
    CSdpBandwidthField* field = m_document->GetBandwidth(i);
    if (!field) return;
    if (px::BandwidthMatches(*field, typeName, valueText)) {
      m_document->RemoveBandwidth(field);
      return;
    }
  }
}

ISdpMediaInfoEncoder* CSdpEncoder::AddMedia() {
  CSdpMediaEncoder* section =
      px::CreateObjectWith<CSdpMediaEncoder>(static_cast<const px::SdpAllocHooks&>(*this));
  if (!section) return nullptr;
  RenewSessionVersion();
  px::SdpLockGuard lock(m_lock);
  ISdpMediaInfo* info = section->GetMediaInfo();
  // Without a document (a failed Parse) or when a list cannot grow, nobody
  // would own the section: it goes, and the caller gets null.
  if (!m_document || !px::TryAppend(m_mediaEncoders, MediaEntry{section, info})) {
    px::DestroyObject(section);
    return nullptr;
  }
  if (!m_document->AddMedia(section)) {
    m_mediaEncoders.pop_back();
    px::DestroyObject(section);
    return nullptr;
  }
  return section;
}

void CSdpEncoder::RemoveMedia(ISdpMediaInfo* media) {
  RenewSessionVersion();
  px::SdpLockGuard lock(m_lock);
  for (auto it = m_mediaEncoders.begin(); it != m_mediaEncoders.end(); ++it) {
    if (it->info == media) {
      m_mediaEncoders.erase(it);
      break;
    }
  }
  if (m_document && media) m_document->RemoveMedia(media);
}

ISdpDecoder* CSdpEncoder::Encode() {
  px::SdpLockGuard lock(m_lock);
  if (!m_document) return nullptr;
  // One hold of the document's lock for the whole generation and the copy of
  // its text: the writer reads the lines without a lock round trip each, and
  // a reader on another thread sees the document before or after, never
  // between two of its lines.
  px::SdpLockGuard documentLock(m_document->GetLock());
  uint32_t length = 0;
  const char* text = GetDescriptionText(&length);
  if (!text || length == 0) return nullptr;
  if (m_document->StoreSdpText(text, length) != 1) return nullptr;
  m_parsed = true;
  return static_cast<ISdpDecoder*>(this);
}

ISdpMediaInfoEncoder* CSdpEncoder::GetMediaEncoderAt(uint32_t index) {
  px::SdpLockGuard lock(m_lock);
  if (!m_document) return nullptr;
  px::SdpLockGuard documentLock(m_document->GetLock());
  const px::SdpList<CSdpMediaDescriptor*>& media = m_document->MediaUnlocked();
  if (index >= media.size()) return nullptr;
  // Every section of an encoder's document is a media encoder: AddMedia
  // makes one, and so does a Parse on the encoder.
  return dynamic_cast<CSdpMediaEncoder*>(media[index]);
}

const char* CSdpEncoder::GetDescriptionText(uint32_t* length) {
  if (WriteDescription() != 0) {
    *length = 0;
    return nullptr;
  }
  *length = m_textLength;
  return m_text.Text();
}
