#include "parse/sdp_document.h"

#include "fields/attribute_field.h"
#include "fields/bandwidth_field.h"
#include "fields/connection_field.h"
#include "fields/key_field.h"
#include "fields/origin_field.h"
#include "fields/time_field.h"
#include "media/media_descriptor.h"
#include "scan/sdp_results.h"
#include "scan/text_util.h"
#include "scan/parse_report.h"

#include <cstdint>
#include <cstring>
#include <new>

namespace {
// Deletes every object of an owned list and leaves the list empty.
template <class T> void DestroyAll(px::SdpList<T*>& list) {
  for (T* obj : list)
    px::DestroyObject(obj);
  list.clear();
}

// Frees the document if the parse leaves by an exception (the lock's
// thread_resource_error from a media section), so nothing leaks.
struct DocumentGuard {
  CSdpDocument* doc;
  ~DocumentGuard() {
    if (doc) px::DestroyObject(doc);
  }
};
} // namespace

CSdpDocument::CSdpDocument(px::SdpResourceCallback getRc)
    : CSdpDocument(px::ResolveAllocHooks(getRc)) {}

CSdpDocument::CSdpDocument(const px::SdpAllocHooks& hooks)
    : px::SdpAllocHooks(hooks), m_arena(hooks), m_emails(px::SdpAllocator<char*>(*this, &m_arena)),
      m_phones(px::SdpAllocator<char*>(*this, &m_arena)),
      m_attributes(px::SdpAllocator<CSdpAttributeLine*>(*this, &m_arena)),
      m_media(px::SdpAllocator<CSdpMediaDescriptor*>(*this, &m_arena)),
      m_times(px::SdpAllocator<CSdpTimeField*>(*this, &m_arena)),
      m_bandwidths(px::SdpAllocator<CSdpBandwidthField*>(*this, &m_arena)) {}

CSdpDocument::~CSdpDocument() {
  // The sections of a large description are most of its tree: as parsed,
  // they are left to the arena unseen when none of them owns anything
  // outside it.
  if (m_asParsed && !m_sectionsOwnMore) {
    m_media.clear();
  } else {
    DestroyAll(m_media);
  }
  DestroyAll(m_bandwidths);
  DestroyAll(m_times); // a time field keeps its r= and z= lists in blocks of their own
  px::DestroyObject(m_key);
  // Of a document as parsed, the texts and these fields are all in the
  // arena, and their destructors would free nothing (see m_asParsed).
  if (!m_asParsed) {
    for (char* text : m_emails)
      FreeText(text);
    for (char* text : m_phones)
      FreeText(text);
    for (CSdpAttributeLine* line : m_attributes)
      CSdpAttributeLine::Destroy(*this, line);
    px::DestroyObject(m_origin);
    px::DestroyObject(m_connection);
    FreeText(m_uri);
    FreeText(m_information);
    FreeText(m_sessionName);
    FreeText(m_sdpText);
  }
  m_emails.clear();
  m_phones.clear();
  m_attributes.clear();
  m_origin = nullptr;
  m_connection = nullptr;
  m_key = nullptr;
  m_uri = m_information = m_sessionName = m_sdpText = nullptr;
  // The lists release their storage through their own allocators as members.
}

CSdpDocument* CSdpDocument::Create(px::SdpResourceCallback getRc, const char* text,
                                   uint32_t length) {
  return Create(px::ResolveAllocHooks(getRc), text, length);
}

CSdpDocument* CSdpDocument::Create(const px::SdpAllocHooks& hooks, const char* text,
                                   uint32_t length) {
  return CreateParsed(hooks, nullptr, text, length, nullptr, false);
}

CSdpDocument* CSdpDocument::CreateParsed(const px::SdpAllocHooks& hooks, void* storage,
                                         const char* text, uint32_t length,
                                         CSdpMediaDescriptor::Factory sectionFactory,
                                         bool keepText) {
  if (!text || length == 0) return nullptr;
  CSdpDocument* made = nullptr;
  if (storage) {
    // A constructor that throws (the lock's error) leaves nothing to free:
    // the storage is the caller's.
    made = new (storage) CSdpDocument(hooks);
    made->m_sharedStorage = true;
  } else {
    made = px::CreateObjectWith<CSdpDocument>(hooks);
  }
  DocumentGuard guard{made};
  if (!guard.doc) {
    px::ReportLineFailed(nullptr, true);
    return nullptr;
  }
  if (sectionFactory) guard.doc->m_sectionFactory = sectionFactory;
  // What the document keeps of the text is its own copy of the caller's
  // bytes (texts of 5 bytes or fewer are not kept). A document that could not
  // keep it would answer GetSdpText with nothing: no document, then.
  const bool keep = keepText && length > 5;
  char* parseCopy = guard.doc->CopyForParse(text, length, keep);
  if (!parseCopy || (keep && guard.doc->StoreParsedText(text, length) != px::kSdpOk)) {
    px::ReportLineFailed(nullptr, true);
    return nullptr;
  }
  px::SetParseCopy(parseCopy);
  uint32_t bytesLeft = length;
  if (guard.doc->ParseText(parseCopy, &bytesLeft) != px::kSdpOk) return nullptr;
  guard.doc->m_asParsed = true;
  CSdpDocument* doc = guard.doc;
  guard.doc = nullptr;
  return doc;
}

char* CSdpDocument::CopyForParse(const char* text, uint32_t length, bool keep) {
  // Both copies of the text and the tree that the parse makes go to the
  // arena's first block, sized for them together so that a parse usually
  // takes that one block (and the text's pages are touched once each).
  // The sizes are reckoned in 64 bits: where size_t has 32, a copy of the
  // largest length and its terminator cannot be held at all, and a block
  // for the copies alone is asked for when the tree's room cannot be added.
  const uint64_t copy = uint64_t{length} + 1;
  if (copy > SIZE_MAX) return nullptr;
  const uint64_t copies = copy * (keep ? 2 : 1);
  const uint64_t hint = copies + copy * kTreeHalfBytesPerTextByte / 2 + kTreeBytes;
  const uint64_t sized = hint <= kLargestFirstBlock
                             ? hint
                             : (copies > kLargestFirstBlock ? copies : kLargestFirstBlock);
  m_arena.SizeFirstBlock(static_cast<size_t>(sized <= SIZE_MAX ? sized : copies));
  char* parseCopy = static_cast<char*>(m_arena.Allocate(static_cast<size_t>(copy)));
  if (!parseCopy) return nullptr;
  std::memcpy(parseCopy, text, length);
  parseCopy[length] = '\0';
  m_arena.KeepText(parseCopy, static_cast<size_t>(copy));
  return parseCopy;
}

const px::SdpList<CSdpAttributeLine*>& CSdpDocument::GetAttributes() {
  px::SdpLockGuard lock(m_lock);
  return m_attributes;
}

CSdpBandwidthField* CSdpDocument::GetBandwidth(uint32_t index) {
  px::SdpLockGuard lock(m_lock);
  return index < m_bandwidths.size() ? m_bandwidths[index] : nullptr;
}

uint32_t CSdpDocument::GetBandwidthCount() {
  px::SdpLockGuard lock(m_lock);
  return static_cast<uint32_t>(m_bandwidths.size());
}

CSdpConnectionField* CSdpDocument::GetConnection() {
  px::SdpLockGuard lock(m_lock);
  return m_connection;
}

const px::SdpList<char*>& CSdpDocument::GetEmails() {
  px::SdpLockGuard lock(m_lock);
  return m_emails;
}

const px::SdpList<char*>& CSdpDocument::GetPhones() {
  px::SdpLockGuard lock(m_lock);
  return m_phones;
}

const char* CSdpDocument::GetSdpText(uint32_t* length) {
  px::SdpLockGuard lock(m_lock);
  if (m_sdpText && length) *length = m_sdpTextLen;
  return m_sdpText;
}

const char* CSdpDocument::GetInformation() {
  px::SdpLockGuard lock(m_lock);
  return m_information;
}

const char* CSdpDocument::GetUri() {
  px::SdpLockGuard lock(m_lock);
  return m_uri;
}

const char* CSdpDocument::GetSessionName() {
  px::SdpLockGuard lock(m_lock);
  return m_sessionName;
}

CSdpKeyField* CSdpDocument::GetKey() {
  px::SdpLockGuard lock(m_lock);
  return m_key;
}

CSdpOriginField* CSdpDocument::GetOrigin() {
  px::SdpLockGuard lock(m_lock);
  return m_origin;
}

int32_t CSdpDocument::GetVersion() {
  px::SdpLockGuard lock(m_lock);
  return m_version;
}

const px::SdpList<CSdpMediaDescriptor*>& CSdpDocument::GetMedia() {
  px::SdpLockGuard lock(m_lock);
  return m_media;
}

const px::SdpList<CSdpTimeField*>& CSdpDocument::GetTimes() {
  px::SdpLockGuard lock(m_lock);
  return m_times;
}

bool CSdpDocument::AddBandwidth(CSdpBandwidthField* field) {
  if (!field) return false;
  ChangeGuard change(*this);
  if (px::TryAppend(m_bandwidths, field)) return true;
  px::DestroyObject(field);
  return false;
}

void CSdpDocument::RemoveBandwidth(CSdpBandwidthField* field) {
  ChangeGuard change(*this);
  for (auto it = m_bandwidths.begin(); it != m_bandwidths.end(); ++it) {
    if (*it == field) {
      px::DestroyObject(*it);
      m_bandwidths.erase(it);
      return;
    }
  }
}

int32_t CSdpDocument::StoreSdpText(const char* text, uint32_t length) {
  ChangeGuard change(*this);
  if (!text || length <= 5) return px::kSdpMissingInput;
  // Copy first: a failed copy keeps the previous text and its length together.
  char* copy = px::CopyText(*this, text, length);
  if (!copy) return px::kSdpOutOfMemory;
  FreeText(m_sdpText);
  m_sdpText = copy;
  m_sdpTextLen = length;
  return px::kSdpOk;
}

int32_t CSdpDocument::StoreParsedText(const char* text, uint32_t length) {
  if (!text || length <= 5) return px::kSdpMissingInput;
  char* copy = px::CopyText(&m_arena, *this, text, length);
  if (!copy) return px::kSdpOutOfMemory;
  FreeText(m_sdpText);
  m_sdpText = copy;
  m_sdpTextLen = length;
  return px::kSdpOk;
}
