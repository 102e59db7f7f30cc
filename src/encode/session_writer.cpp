// The session text writer: the session-level lines of CSdpEncoder's text.
//
// Lines, in this order, each ended by CR LF, fields separated by one space:
//   v=<version>
//   o=<user or -> <id> <version> IN <IP4|IP6> <address>     always; no address fails
//   s= i= u=                                                when present
//   e= p=                                                   one per entry
//   c=IN <IP4|IP6> <address>[/<ttl>[/<number>]]             network type 0 only
//   b=<CT|AS|RS|RR|name>:<value>                            one per field
//   t=<start>[ <stop>]                                      first time, when started
//   k=<method>:<data>                                       when there is key data
//   a=<name>[:<value>]                                      one per pair
// and then the media sections. Every value is read through the decoder's own
// queries, so a parsed description is written exactly like a built one. No
// r= or z= line is written, and of several t= lines only the first.
#include "encode/sdp_encoder.h"

#include "fields/bandwidth_field.h"
#include "parse/sdp_document.h"

int32_t CSdpEncoder::WriteDescription() {
  const bool written = WriteHeader() >= 0 && WriteSessionText() == 0 && WriteConnection() >= 0 &&
                       WriteBandwidths() == 0 && WriteTime() == 0 && WriteKey() == 0 &&
                       WriteAttributes() == 0 && WriteMediaSections() == 0 && !m_text.Failed();
  if (!written) {
    // A partial text is never handed out.
    m_text.Discard();
    m_textLength = 0;
    return -1;
  }
  m_textLength = static_cast<uint32_t>(m_text.Length());
  return 0;
}

void CSdpEncoder::WriteTextLine(const char* prefix, const char* text) {
  m_text.Append(prefix, 2);
  m_text.Append(text);
  m_text.Append("\r\n", 2);
}

int32_t CSdpEncoder::WriteHeader() {
  if (!m_text.Begin(m_textLength)) return -1;
  const char* address = GetOriginAddress();
  // An origin without address cannot be written, so nor can the description.
  if (!address) return -1;
  m_text.Append("v=", 2);
  m_text.AppendDecimal(GetVersion());
  m_text.Append("\r\no=", 4);
  const char* user = GetOriginUserName();
  m_text.Append(user ? user : "-");
  m_text.Append(" ", 1);
  m_text.AppendDecimal(GetOriginSessionId());
  m_text.Append(" ", 1);
  m_text.AppendDecimal(GetOriginSessionVersion());
  // The network type is always Internet: no other is defined for an origin.
  m_text.Append(GetOriginAddrType() == 1 ? " IN IP6 " : " IN IP4 ", 8);
  m_text.Append(address);
  m_text.Append("\r\n", 2);
  return BufferResult();
}

int32_t CSdpEncoder::WriteSessionText() {
  if (const char* name = GetSessionName()) WriteTextLine("s=", name);
  if (const char* info = GetInformation()) WriteTextLine("i=", info);
  if (const char* uri = GetUri()) WriteTextLine("u=", uri);
  for (uint32_t i = 0;; ++i) {
    const char* email = GetEmail(i);
    if (!email) break;
    WriteTextLine("e=", email);
  }
  for (uint32_t i = 0;; ++i) {
    const char* phone = GetPhone(i);
    if (!phone) break;
    WriteTextLine("p=", phone);
  }
  return BufferResult();
}

int32_t CSdpEncoder::WriteConnectionLine(int32_t netType, int32_t addrType, const char* address,
                                         int32_t ttl, int32_t numAddresses) {
  // Network type 1 means "no connection": no line. Only the Internet type is
  // known; any other value, as an unknown address type or a missing address,
  // makes the line impossible to write, and a c= line cut short would be
  // worse than none, so the generation fails before anything is written.
  if (netType == 1) return 0;
  if (netType != 0 || (addrType != 0 && addrType != 1) || !address) return -1;
  m_text.Append(addrType == 0 ? "c=IN IP4 " : "c=IN IP6 ", 9);
  m_text.Append(address);
  // The number of addresses has a meaning only after a TTL.
  if (ttl > 0) {
    m_text.Append("/", 1);
    m_text.AppendDecimal(ttl);
    if (numAddresses > 0) {
      m_text.Append("/", 1);
      m_text.AppendDecimal(numAddresses);
    }
  }
  m_text.Append("\r\n", 2);
  return BufferResult();
}

int32_t CSdpEncoder::WriteConnection() {
  return WriteConnectionLine(GetConnectionNetType(), GetConnectionAddrType(),
                             GetConnectionAddress(), GetConnectionTtl(),
                             GetConnectionNumAddresses());
}

void CSdpEncoder::WriteBandwidthLine(int32_t type, int32_t value, const char* typeName) {
  static const char* const kNames[] = {nullptr, "CT", "AS", "RS", "RR"};
  const char* name = nullptr;
  if (type >= 1 && type <= 4) {
    name = kNames[type];
  } else if (type == 0 || type == 5) {
    // Unknown and experimental types are written by the name they came with;
    // without one there is nothing to write.
    name = typeName;
  }
  if (!name) return;
  m_text.Append("b=", 2);
  m_text.Append(name);
  m_text.Append(":", 1);
  m_text.AppendDecimal(value);
  m_text.Append("\r\n", 2);
}

int32_t CSdpEncoder::WriteBandwidths() {
  if (!m_document) return -1;
  for (uint32_t i = 0;; ++i) {
    const CSdpBandwidthField* field = m_document->GetBandwidth(i);
    if (!field) break;
    WriteBandwidthLine(field->GetType(), field->GetValue(), field->GetTypeName());
  }
  return BufferResult();
}

int32_t CSdpEncoder::WriteTime() {
  // A negative start time is an unset one (also the answer without a t= field).
  const int64_t start = GetStartTime();
  if (start < 0) return 0;
  m_text.Append("t=", 2);
  m_text.AppendDecimal(start);
  const int64_t stop = GetStopTime();
  if (stop >= 0) {
    m_text.Append(" ", 1);
    m_text.AppendDecimal(stop);
  }
  m_text.Append("\r\n", 2);
  return BufferResult();
}

void CSdpEncoder::WriteKeyLine(int32_t method, const char* keyData) {
  switch (method) {
  case 1:
    m_text.Append("k=base64:");
    break;
  case 2:
    m_text.Append("k=uri:");
    break;
  case 3:
    m_text.Append("k=prompt:");
    break;
  default: // clear, and any method without a name of its own
    m_text.Append("k=clear:");
    break;
  }
  m_text.Append(keyData);
  m_text.Append("\r\n", 2);
}

int32_t CSdpEncoder::WriteKey() {
  if (const char* data = GetKeyData()) WriteKeyLine(GetKeyMethod(), data);
  return BufferResult();
}

void CSdpEncoder::WriteAttributeLine(const char* name, const char* value) {
  // A nameless pair has no a= form of its own.
  if (!name || !*name) return;
  m_text.Append("a=", 2);
  m_text.Append(name);
  if (value && *value) {
    m_text.Append(":", 1);
    m_text.Append(value);
  }
  m_text.Append("\r\n", 2);
}

int32_t CSdpEncoder::WriteAttributes() {
  // The first missing or empty field ends the attribute lines.
  for (uint32_t field = 0;; ++field) {
    const int32_t count = GetAttributePairCount(field);
    if (count <= 0) break;
    for (int32_t pair = 0; pair < count; ++pair) {
      const char* name = nullptr;
      const char* value = nullptr;
      if (GetAttributePair(field, static_cast<uint32_t>(pair), &name, &value) != 0) break;
      WriteAttributeLine(name, value);
    }
  }
  return BufferResult();
}
