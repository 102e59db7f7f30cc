// The attribute line writer, shared by the session and the media sections:
//
//   a=<name>[:<value>]                  one per pair, fields in order
//
// The first missing or empty field ends the lines; a pair without a name has
// no a= form of its own, and one with an empty value is written without the
// colon. These are the most frequent lines of a description by far, so the
// line is put together by hand: both texts measured, room made once, the two
// texts copied and the rest stored byte by byte.
#include "encode/sdp_encoder.h"

#include "fields/attribute_field.h"
#include "media/media_attribute_field.h"

#include <cstring>

namespace {

// "a=" name [":" value] CR LF, for a name of nameLength bytes.
inline void WritePairLine(CSdpTextBuffer& text, const char* name, size_t nameLength,
                          const char* value) {
  if (nameLength == 0) return;
  const size_t valueLength = value && *value ? std::strlen(value) : 0;
  char* out = text.Extend(nameLength + (valueLength ? valueLength + 5 : 4));
  if (!out) return;
  out[0] = 'a';
  out[1] = '=';
  px::CopyBytes(out + 2, name, nameLength);
  out += 2 + nameLength;
  if (valueLength) {
    *out++ = ':';
    px::CopyBytes(out, value, valueLength);
    out += valueLength;
  }
  out[0] = '\r';
  out[1] = '\n';
}

} // namespace

void CSdpEncoder::WriteAttributeLines(const px::SdpList<CSdpAttributeField*>& fields) {
  for (const CSdpAttributeField* field : fields) {
    if (!field) break;
    const int32_t count = field->GetPairCount();
    if (count <= 0) break;
    for (int32_t pair = 0; pair < count; ++pair) {
      const char* name = nullptr;
      const char* value = nullptr;
      if (field->GetPair(static_cast<uint32_t>(pair), &name, &value) != 0) break;
      if (name) WritePairLine(m_text, name, std::strlen(name), value);
    }
  }
}

void CSdpEncoder::WriteAttributeLines(const px::SdpList<CSdpMediaAttributeField*>& fields) {
  // A section's field keeps the length of each name with it.
  for (const CSdpMediaAttributeField* field : fields) {
    if (!field || field->Pairs().empty()) break;
    for (const px::SdpPair& pair : field->Pairs()) {
      if (pair.name) WritePairLine(m_text, pair.name, pair.nameLen, pair.value);
    }
  }
}
