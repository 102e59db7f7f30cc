// CSdpDecoder: object frame, Parse, and the queries on single-valued lines.
#include "parse/sdp_decoder.h"

#include "fields/connection_field.h"
#include "fields/key_field.h"
#include "fields/origin_field.h"
#include "parse/sdp_decoder_access.h"
#include "parse/sdp_document.h"

#include <cstddef>
#include <cstring>

using px::ReadDocument;
using px::ReadField;

namespace {
const CSdpOriginField* Origin(const CSdpDocument& d) { return d.OriginUnlocked(); }
const CSdpConnectionField* Connection(const CSdpDocument& d) { return d.ConnectionUnlocked(); }
const CSdpKeyField* Key(const CSdpDocument& d) { return d.KeyUnlocked(); }
} // namespace

CSdpDecoder::CSdpDecoder(px::SdpResourceCallback getRc) : px::SdpAllocHooks(getRc) {}

CSdpDecoder::CSdpDecoder(const px::SdpAllocHooks& hooks) : px::SdpAllocHooks(hooks) {}

CSdpDecoder::CSdpDecoder(px::SdpResourceCallback getRc, px::SdpReads reads)
    : px::SdpAllocHooks(getRc), m_reads(reads) {}

CSdpDecoder* CSdpDecoder::Create(px::SdpResourceCallback getRc) {
  static_assert(alignof(CSdpDocument) <= px::kRecordAlign, "the tail is aligned for the document");
  void* storage = nullptr;
  CSdpDecoder* decoder = px::CreateObjectWithTail<CSdpDecoder>(px::ResolveAllocHooks(getRc),
                                                               sizeof(CSdpDocument), &storage);
  if (decoder) decoder->m_documentStorage = storage;
  return decoder;
}

CSdpDecoder::~CSdpDecoder() {
  px::DestroyObject(m_document);
  m_document = nullptr;
}

uint32_t CSdpDecoder::AddRef() { return AddRefImpl(); }

uint32_t CSdpDecoder::Release() { return ReleaseImpl(); }

void CSdpDecoder::DeleteThis() { px::DestroyObject(this); }

bool CSdpDecoder::Parse(const char* text, uint32_t length) {
  // The previous document is gone whatever this call finds.
  px::DestroyObject(m_document);
  m_document = nullptr;
  m_parsed = false;
  m_report.Clear();
  if (!text || length == 0) {
    m_report.RejectWithoutLine("no text");
    return false;
  }

  // The parsers write NULs into the text, so the document parses a private,
  // writable, NUL-terminated copy of it, which it keeps with the tree (parsed
  // values may point into it), and beside it a copy of the host's bytes as
  // they came for GetSdpText (texts of 5 bytes or fewer are not kept; a copy
  // that cannot be made fails the parse). The report learns where the parse
  // copy lies once the document has made it.
  {
    px::ParseScope scope(m_report, nullptr, length, m_tolerant);
    m_document = CSdpDocument::CreateParsed(static_cast<const px::SdpAllocHooks&>(*this),
                                            m_documentStorage, text, length, m_sectionFactory);
  }
  m_parsed = m_document != nullptr;
  // A parse that succeeds has no rejection, and one that fails always has
  // one (a parser that gave none was stopped by the hooks or by a line).
  if (m_parsed) {
    m_report.DropRejection();
  } else {
    m_report.RejectWithoutLine(m_report.MetRefusal() ? "out of memory" : "rejected");
  }
  // Line numbers against the host's own bytes: the parsers overwrote the
  // copy's line feeds.
  m_report.Locate(text, length);
  return m_parsed;
}

int32_t CSdpDecoder::GetVersion() {
  return ReadDocument(m_document, m_reads, int32_t{-1},
                      [](const CSdpDocument& d) { return d.VersionUnlocked(); });
}

const char* CSdpDecoder::GetOriginUserName() {
  return ReadField(m_document, m_reads, static_cast<const char*>(nullptr), Origin,
                   [](const CSdpOriginField& o) { return o.GetUserName(); });
}

int64_t CSdpDecoder::GetOriginSessionId() {
  return ReadField(m_document, m_reads, int64_t{-1}, Origin,
                   [](const CSdpOriginField& o) { return o.GetSessionId(); });
}

int64_t CSdpDecoder::GetOriginSessionVersion() {
  return ReadField(m_document, m_reads, int64_t{-1}, Origin,
                   [](const CSdpOriginField& o) { return o.GetSessionVersion(); });
}

const char* CSdpDecoder::GetOriginAddress() {
  return ReadField(m_document, m_reads, static_cast<const char*>(nullptr), Origin,
                   [](const CSdpOriginField& o) { return o.GetAddress(); });
}

int32_t CSdpDecoder::GetOriginAddrType() {
  return ReadField(m_document, m_reads, int32_t{0}, Origin,
                   [](const CSdpOriginField& o) { return o.GetAddrType(); });
}

int32_t CSdpDecoder::GetOriginNetType() {
  return ReadField(m_document, m_reads, int32_t{0}, Origin,
                   [](const CSdpOriginField& o) { return o.GetNetType(); });
}

const char* CSdpDecoder::GetSessionName() {
  return ReadDocument(m_document, m_reads, static_cast<const char*>(nullptr),
                      [](const CSdpDocument& d) { return d.SessionNameUnlocked(); });
}

const char* CSdpDecoder::GetUri() {
  return ReadDocument(m_document, m_reads, static_cast<const char*>(nullptr),
                      [](const CSdpDocument& d) { return d.UriUnlocked(); });
}

const char* CSdpDecoder::GetInformation() {
  return ReadDocument(m_document, m_reads, static_cast<const char*>(nullptr),
                      [](const CSdpDocument& d) { return d.InformationUnlocked(); });
}

const char* CSdpDecoder::GetConnectionAddress() {
  return ReadField(m_document, m_reads, static_cast<const char*>(nullptr), Connection,
                   [](const CSdpConnectionField& c) { return c.GetAddress(); });
}

int32_t CSdpDecoder::GetConnectionAddrType() {
  // 2 and 1 are the "not set" address and network types.
  return ReadField(m_document, m_reads, int32_t{Plexwood::NetworkStreaming::SDP_ADDR_NONE},
                   Connection, [](const CSdpConnectionField& c) { return c.GetAddrType(); });
}

int32_t CSdpDecoder::GetConnectionNetType() {
  return ReadField(m_document, m_reads, int32_t{Plexwood::NetworkStreaming::SDP_NET_NONE},
                   Connection, [](const CSdpConnectionField& c) { return c.GetNetType(); });
}

int32_t CSdpDecoder::GetConnectionNumAddresses() {
  return ReadField(m_document, m_reads, int32_t{0}, Connection,
                   [](const CSdpConnectionField& c) { return c.GetNumAddresses(); });
}

int32_t CSdpDecoder::GetConnectionTtl() {
  return ReadField(m_document, m_reads, int32_t{0}, Connection,
                   [](const CSdpConnectionField& c) { return c.GetTtl(); });
}

const char* CSdpDecoder::GetKeyData() {
  return ReadField(m_document, m_reads, static_cast<const char*>(nullptr), Key,
                   [](const CSdpKeyField& k) { return k.GetKeyData(); });
}

int32_t CSdpDecoder::GetKeyMethod() {
  return ReadField(m_document, m_reads, int32_t{0}, Key,
                   [](const CSdpKeyField& k) { return k.GetMethod(); });
}

bool CSdpDecoder::IsParsed() { return m_parsed; }

const char* CSdpDecoder::GetSdpText(uint32_t* length) {
  if (!length) return nullptr;
  return ReadDocument(m_document, m_reads, static_cast<const char*>(nullptr),
                      [length](const CSdpDocument& d) { return d.SdpTextUnlocked(length); });
}

void CSdpDecoder::SetTolerant(bool tolerant) { m_tolerant = tolerant; }

bool CSdpDecoder::IsTolerant() { return m_tolerant; }

namespace {
const char* AnswerNote(const px::ParseNote& note, uint32_t* line, char* type) {
  if (line) *line = note.reason ? note.line : 0;
  if (type) *type = note.reason ? note.type : '\0';
  return note.reason;
}
} // namespace

const char* CSdpDecoder::GetRejection(uint32_t* line, char* type) {
  return AnswerNote(m_report.Rejection(), line, type);
}

uint32_t CSdpDecoder::GetWarningCount() {
  return static_cast<uint32_t>(m_report.Warnings().size());
}

const char* CSdpDecoder::GetWarningAt(uint32_t index, uint32_t* line, char* type) {
  const auto& warnings = m_report.Warnings();
  if (index >= warnings.size()) return nullptr;
  return AnswerNote(warnings[index], line, type);
}
