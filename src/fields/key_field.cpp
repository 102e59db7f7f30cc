/*
 * Reads one key line into a method, a copy of the key data and a copy of the whole line as
 * written. Parse works on a local cursor and makes both copies before it changes a member or the
 * caller's cursor, so a failed parse leaves both as they were. SetKeyData later replaces only the
 * data and clears m_asRead, since the kept line no longer matches.
 */
#include "fields/key_field.h"

#include "scan/sdp_cursor.h"
#include "scan/text_util.h"

#include <px_parser_sdp/sdp_types.h>

#include <cstring>

using Plexwood::NetworkStreaming::SDP_KEY_BASE64;
using Plexwood::NetworkStreaming::SDP_KEY_CLEAR;
using Plexwood::NetworkStreaming::SDP_KEY_PROMPT;
using Plexwood::NetworkStreaming::SDP_KEY_URI;

CSdpKeyField::CSdpKeyField(px::SdpResourceCallback getRc)
    : CSdpKeyField(px::ResolveAllocHooks(getRc)) {}

CSdpKeyField::CSdpKeyField(const px::SdpAllocHooks& hooks) : CSdpRawLineField(hooks) {}

// Key data is freed unconditionally because it never lies in the arena, unlike the raw line.
CSdpKeyField::~CSdpKeyField() { Free(m_keyData); }

CSdpKeyField* CSdpKeyField::Create(px::SdpResourceCallback getRc, char** pos, uint32_t* bytesLeft) {
  return px::CreateField<CSdpKeyField>(getRc, pos, bytesLeft);
}

CSdpKeyField* CSdpKeyField::Create(const px::SdpAllocHooks& hooks, char** pos, uint32_t* bytesLeft,
                                   px::SdpArena* arena) {
  return px::CreateField<CSdpKeyField>(hooks, pos, bytesLeft, arena);
}

int32_t CSdpKeyField::Parse(char** pos, uint32_t* bytesLeft) {
  if (CheckCursor(pos, bytesLeft) != px::kSdpOk) return px::kSdpMissingInput;
  char* p = *pos;
  uint32_t n = *bytesLeft;
  px::SkipPastEquals(&p, &n);
  char* line = p;
  const uint32_t lineLeft = n;
  char* value = nullptr;
  uint32_t lineLen = 0;
  px::ReadToken(&p, &n, '\n', &value, &lineLen);
  if (lineLen == 0) return px::kSdpMalformed;

  const char* colon = static_cast<const char*>(std::memchr(line, ':', lineLen));
  const size_t methodLen = colon ? static_cast<size_t>(colon - line) : lineLen;
  // An unrecognised method name leaves the field's earlier method in place.
  int32_t method = m_method;
  // Only the beginning is compared, so a CR left after a method without a colon does no harm.
  if (px::StartsWithNoCase(line, methodLen, "base64")) {
    method = SDP_KEY_BASE64;
  } else if (px::StartsWithNoCase(line, methodLen, "clear")) {
    method = SDP_KEY_CLEAR;
  } else if (px::StartsWithNoCase(line, methodLen, "uri")) {
    method = SDP_KEY_URI;
  } else if (px::StartsWithNoCase(line, methodLen, "prompt")) {
    method = SDP_KEY_PROMPT;
  }

  // A line without a colon has empty key data; either way the cursor goes
  // past the first CR or LF after the data and never past the text's end.
  const uint32_t dataStart = colon ? static_cast<uint32_t>(methodLen) + 1 : 0;
  // For "clear:abc" before CR LF, dataStart is 6 and dataEnd 9: three bytes of data, nine of raw
  // line, and a cursor moved by ten, onto the LF.
  uint32_t dataEnd = dataStart;
  while (dataEnd < lineLeft && line[dataEnd] != '\r' && line[dataEnd] != '\n')
    ++dataEnd;
  const size_t dataLen = colon ? dataEnd - dataStart : 0;
  char* data = px::CopyText(*this, line + dataStart, dataLen);
  if (!data) return px::kSdpOutOfMemory;
  // The line up to its end as read (the method as written, the colon when
  // there was one), for the writer: "k=prompt" comes back as it came, not
  // as "k=prompt:".
  const uint32_t rawLen = dataEnd;
  char* raw = static_cast<char*>(m_parseArena ? m_parseArena->Allocate(size_t{rawLen} + 1)
                                              : Alloc(size_t{rawLen} + 1));
  if (!raw) {
    // The field does not own this copy yet, so it must be released here.
    Free(data);
    return px::kSdpOutOfMemory;
  }
  std::memcpy(raw, line, rawLen);
  raw[rawLen] = '\0';

  const uint32_t consumed = dataEnd < lineLeft ? dataEnd + 1 : dataEnd;
  Free(m_keyData);
  m_keyData = data;
  // This must test the old line's flag, before the new line's replaces it below.
  if (!m_rawLineShared) Free(m_rawLine);
  m_rawLine = raw;
  m_rawLen = rawLen;
  m_rawLineShared = m_parseArena != nullptr;
  m_asRead = true;
  m_method = method;
  m_parsed = true;
  *pos = line + consumed;
  *bytesLeft = lineLeft - consumed;
  return px::kSdpOk;
}

bool CSdpKeyField::SetKeyData(const char* text, int32_t len) {
  // Copying before the free keeps the old data when the copy fails.
  char* copy = px::CopyHostText(*this, text, len);
  if (!copy) return false;
  m_asRead = false;
  Free(m_keyData);
  m_keyData = copy;
  return true;
}
