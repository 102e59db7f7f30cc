// The attribute line writer, shared by the session and the media sections:
//
//   a=<name>[:<value>]                  one per pair, fields in order
//   a=fmtp:<format> <p1>[=<v1>];<p2>[=<v2>]...
//                                       a field read from one fmtp line
//
// A field without pairs (a bare a= line) is written "a=", so that the text
// read back holds the same a= lines, each at its place. A pair with an empty value is written
// without the colon; a parsed pair without a name (a=:v, "a= ") is written as it was read, since
// such a pair answers every lookup and the written text must answer alike. A field read from an
// fmtp line is written back as that one line - its format and parameters together, as every
// receiver reads them - and pairs appended to it later as lines of their own. These are the most
// frequent lines of a description by far, so the line is put together by
// hand: both texts measured, room made once, the two texts copied and the
// rest stored byte by byte.
#include "encode/sdp_encoder.h"

#include "fields/attribute_field.h"
#include "media/media_attribute_line.h"

#include <cstring>

namespace {

// "a=" name [":" value] CR LF for a pair, its name nameLength bytes; a pair
// read with a separator and nothing after it ("a=label:") keeps the ':'.
// Without a name: "a=:" value, or "a= " (read back as a pair with an empty
// name and no value).
inline void WritePairLine(CSdpTextBuffer& text, const px::SdpPair& pair) {
  const char* const name = pair.name;
  const size_t nameLength = pair.nameLen;
  const char* const value = pair.value;
  const size_t valueLength = value && *value ? std::strlen(value) : 0;
  if (valueLength == 0 && pair.emptyValue) {
    char* out = text.Extend(nameLength + 5);
    if (!out) return;
    out[0] = 'a';
    out[1] = '=';
    px::CopyBytes(out + 2, name, nameLength);
    out += 2 + nameLength;
    out[0] = ':';
    out[1] = '\r';
    out[2] = '\n';
    return;
  }
  if (nameLength == 0 && valueLength == 0) {
    text.AppendPieces(px::Literal("a= \r\n"));
    return;
  }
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

// True for a value of the form a quoted value is read as: a double quote
// (after one blank, or first), a text without quotes, and the closing quote
// at its end.
bool HasQuotedShape(const char* value, size_t length) {
  const size_t open = length != 0 && value[0] == ' ' ? 1 : 0;
  if (length < open + 2 || value[open] != '"' || value[length - 1] != '"') return false;
  return std::memchr(value + open + 1, '"', length - open - 2) == nullptr;
}

bool OpensWithQuote(const char* value) {
  return value[0] == '"' || (value[0] == ' ' && value[1] == '"');
}

// The separator that gives a pair of an fmtp line back when the line is read
// again. A ':' opens a quoted value when a quote (or a blank and a quote)
// follows it, and a quoted value ends the line; so a value that opens with a
// quote takes ':' only as the line's last pair and in the shape a quoted
// value has, and '=' (after which nothing is quoted) otherwise. The format
// takes the usual ':'; the parameters take '='.
char FmtpSeparator(bool first, bool last, const char* value, size_t length) {
  if (!OpensWithQuote(value)) return first ? ':' : '=';
  return last && HasQuotedShape(value, length) ? ':' : '=';
}

// The first count pairs of a field read from an fmtp line, as that line.
// After the format comes a blank in a media section, whose format value ends
// at a blank, and a ';' at session level, where the format value runs to the
// first ';' (it may hold "96 a=1"); after a format without value (behind
// its empty value's ':') a blank in a section, a ';' at session level, which
// gives no pair when read again.
void WriteFmtpLine(CSdpTextBuffer& text, const px::SdpPairList& pairs, size_t count, bool media) {
  // Each pair is appended as soon as it is measured (a failed append fails
  // the buffer, and the generation with it), so each value is measured once.
  const bool formatWithoutValue = !pairs[0].value || !*pairs[0].value;
  for (size_t k = 0; k < count; ++k) {
    const px::SdpPair pair = pairs[k];
    const bool first = k == 0;
    const bool last = k + 1 == count;
    const size_t valueLength = pair.value ? std::strlen(pair.value) : 0;
    // The ':' of the format's empty value (there are parameters after it),
    // or the '=' of a parameter read with an empty value.
    const bool bareSeparator = !valueLength && (first || pair.emptyValue);
    char* out = text.Extend((first ? 2 : 1) + pair.nameLen + (valueLength ? valueLength + 1 : 0) +
                            (bareSeparator ? 1 : 0) + (last ? 2 : 0));
    if (!out) return;
    if (first) {
      *out++ = 'a';
      *out++ = '=';
    } else {
      // After a format without value a blank too ("a=fmtp: 96 x=1" as read),
      // but for a parameter that opens with a quote, which the blank after
      // the ':' would make a quoted value.
      *out++ = k == 1 && media && (!formatWithoutValue || pair.name[0] != '"') ? ' ' : ';';
    }
    px::CopyBytes(out, pair.name, pair.nameLen);
    out += pair.nameLen;
    if (valueLength) {
      *out++ = FmtpSeparator(first, last, pair.value, valueLength);
      px::CopyBytes(out, pair.value, valueLength);
      out += valueLength;
    } else if (bareSeparator) {
      *out++ = first ? ':' : '='; // "sprop-parameter-sets=" keeps its '='
    }
    if (last) {
      out[0] = '\r';
      out[1] = '\n';
    }
  }
}

// The pairs of one field: the leading pairs of an fmtp line as one line, the
// others one line each.
void WriteFieldLines(CSdpTextBuffer& text, const px::SdpPairList& pairs, uint32_t fmtpPairs,
                     bool media) {
  if (pairs.size() == 0) {
    text.AppendPieces(px::Literal("a=\r\n"));
    return;
  }
  size_t k = 0;
  if (fmtpPairs > 1 && fmtpPairs <= pairs.size() && pairs[0].nameLen != 0) {
    WriteFmtpLine(text, pairs, fmtpPairs, media);
    k = fmtpPairs;
  }
  for (; k < pairs.size(); ++k) {
    if (pairs[k].name) WritePairLine(text, pairs[k]);
  }
}

} // namespace

void CSdpEncoder::WriteAttributeLines(const px::SdpList<CSdpAttributeLine*>& fields) {
  for (const CSdpAttributeLine* field : fields) {
    if (field) WriteFieldLines(m_text, field->Pairs(), field->FmtpPairCount(), false);
  }
}

void CSdpEncoder::WriteAttributeLines(const px::SdpList<CSdpMediaAttributeLine*>& fields) {
  for (const CSdpMediaAttributeLine* field : fields) {
    if (field) WriteFieldLines(m_text, field->Pairs(), field->FmtpPairCount(), true);
  }
}
