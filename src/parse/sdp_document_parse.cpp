// The document's parse loop and its line parsers.
#include "parse/sdp_document.h"

#include "fields/attribute_field.h"
#include "fields/bandwidth_field.h"
#include "fields/connection_field.h"
#include "fields/key_field.h"
#include "fields/origin_field.h"
#include "fields/time_field.h"
#include "media/media_descriptor.h"
#include "scan/sdp_cursor.h"
#include "scan/sdp_results.h"
#include "scan/text_util.h"
#include "scan/parse_report.h"

#include <cstring>

namespace {
// DispatchLine's answer for a line of no known type (left to the skip step).
constexpr int32_t kUnknownLine = 2;

// Steps to the line feed that ends the line (left for the blank skip) or to
// the end of the text.
void SkipLine(char** pos, uint32_t* bytesLeft) {
  const void* lf = std::memchr(*pos, '\n', *bytesLeft);
  const uint32_t n = lf ? static_cast<uint32_t>(static_cast<const char*>(lf) - *pos) : *bytesLeft;
  px::Advance(pos, bytesLeft, n);
}

// Whether a tolerant parse passes over the field line at pos (n bytes
// left), whose factory failed, as an o= or t= line without a value (as some
// senders write them; for t=, a lone CR is no value either): true, with the
// warning, when it does. Such a line needs no storage, so its factory failed
// for the missing value, not for memory.
[[gnu::noinline, gnu::cold]] bool PassesOverEmptyLine(const char* pos, uint32_t n) {
  if (!px::TolerantParse() || n < 2 || pos[1] != '=') return false;
  const char type = px::AsciiLower(pos[0]);
  if (type != 'o' && type != 't') return false;
  const bool empty =
      n == 2 || pos[2] == '\n' || (type == 't' && pos[2] == '\r' && (n == 3 || pos[3] == '\n'));
  if (empty) {
    px::ReportWarning(pos, type == 'o' ? "o=: empty, line skipped" : "t=: empty, line skipped");
  }
  return empty;
}

// The warning of a v= line (at line) whose value does not begin with a
// number: a digit, or blanks and a sign before one, as the conversion reads.
[[gnu::noinline, gnu::cold]] void WarnOfVersion(const char* line, const char* value, uint32_t len) {
  uint32_t i = 0;
  while (i < len && (value[i] == ' ' || value[i] == '\t'))
    ++i;
  if (i < len && (value[i] == '-' || value[i] == '+')) ++i;
  if (i < len && px::IsAsciiDigit(value[i])) return;
  px::ReportWarning(line, "v=: not a number, read as 0");
}

// First capacities of the lists that a description usually fills with
// several entries, so that they are allocated once rather than regrown.
constexpr size_t kFirstMediaRoom = 4;
constexpr size_t kFirstAttributeRoom = 8;

// Stores a freshly made field at the end of an owned list (room for
// firstRoom entries is made with the first). A field that the list cannot
// take is deleted, and the line counts as failed.
template <class T> int32_t AppendField(px::SdpList<T*>& list, T* field, size_t firstRoom = 1) {
  if (!field) return px::kSdpMissingInput;
  if (px::TryAppendReserving(list, field, firstRoom)) return px::kSdpOk;
  px::DestroyObject(field);
  return px::kSdpMissingInput;
}

// AppendField for a session a= line (room for kFirstAttributeRoom with the
// first); a line the list cannot take goes back to owner, its document.
int32_t AppendLine(px::SdpList<CSdpAttributeLine*>& list, CSdpAttributeLine* line,
                   const px::SdpAllocHooks& owner) {
  if (!line) return px::kSdpMissingInput;
  if (px::TryAppendReserving(list, line, kFirstAttributeRoom)) return px::kSdpOk;
  CSdpAttributeLine::Destroy(owner, line);
  return px::kSdpMissingInput;
}

// Replaces a single-valued field (a second o= or c= line wins).
template <class T> int32_t ReplaceField(T*& member, T* field) {
  if (!field) return px::kSdpMissingInput;
  px::DestroyObject(member);
  member = field;
  return px::kSdpOk;
}
} // namespace

// The two lines that most descriptions hold several of at session level are
// read in the parse loop itself.
[[gnu::always_inline]] inline int32_t CSdpDocument::ParseTimeLine(char** pos, uint32_t* bytesLeft) {
  // The time field also takes the r= and z= lines that follow its t= line.
  return AppendField(m_times, CSdpTimeField::Create(*this, pos, bytesLeft, &m_arena));
}

[[gnu::always_inline]] inline int32_t CSdpDocument::ParseAttributeLine(char** pos,
                                                                       uint32_t* bytesLeft) {
  CSdpAttributeLine* line = CSdpAttributeLine::Create(*this, pos, bytesLeft, &m_arena);
  // A letter's low five bits are the same in either case; another byte that
  // shares a bit with a letter only makes a lookup walk.
  if (line) {
    uint32_t letters = 0;
    for (const px::SdpPair& pair : line->Pairs())
      letters |= pair.nameLen == 0 ? ~0u : 1u << (static_cast<unsigned char>(pair.name[0]) & 31u);
    m_attributeLetters |= letters;
  }
  const int32_t result = AppendLine(m_attributes, line, *this);
  // The field leaves the cursor on the CR of a CR LF line end. The loop
  // would take that CR for a line of its own and skip it up to the line
  // feed; stepping over it here comes to the same.
  if (result == px::kSdpOk && *bytesLeft >= 2 && (*pos)[0] == '\r' && (*pos)[1] == '\n') {
    px::Advance(pos, bytesLeft, 1);
  }
  return result;
}

// Inlined into the parse loop: most descriptions open with a v= and an s=
// line, for which a call of its own would cost as much as the line.
[[gnu::always_inline]] inline int32_t CSdpDocument::ParseTextLine(char type, char** pos,
                                                                  uint32_t* bytesLeft) {
  // The value runs from after "x=" to the line feed, which is overwritten by
  // a NUL and stepped over, or to the end of the text. An empty value is an
  // empty text (many writers put out "s=" for a session without a name), and
  // the lines after it are read like any others.
  char* const value = *pos + 2;
  const uint32_t rest = *bytesLeft - 2;
  const uint32_t len = static_cast<uint32_t>(px::FindFirstOf<'\n'>(value, rest));
  char* next = value + len;
  uint32_t nextLeft = rest - len;
  if (nextLeft != 0) {
    *next++ = '\0';
    --nextLeft;
  }
  *pos = next;
  *bytesLeft = nextLeft;

  // Every value is measured by its counted length: a NUL inside it is text
  // like any other byte here, so a trailing CR is found even behind one.
  switch (type) {
  case 'v':
    // A version that is no number (an empty "v=", as some SIP stacks send
    // it) reads as 0, with a warning.
    if (len == 0 || !px::IsAsciiDigit(value[0])) WarnOfVersion(value - 2, value, len);
    m_version = px::ParseDecimal32(value, len);
    return px::kSdpOk;
  case 's': {
    const char last = len != 0 ? value[len - 1] : '\0';
    size_t n = (last == '\r' || last == '\n') ? len - 1 : len;
    // A single space is how a session without a name is written (RFC 8866,
    // 5.3, and this library's writer): it reads as no name, so that such a
    // description reads back the same.
    if (n == 1 && value[0] == ' ') n = 0;
    FreeText(m_sessionName);
    m_sessionName = LineText(value, n, len);
    return m_sessionName ? px::kSdpOk : px::kSdpOutOfMemory;
  }
  default:
    return ParseOtherTextLine(type, value, len);
  }
}

// Inlined into the parse loop too.
[[gnu::always_inline]] inline int32_t CSdpDocument::DispatchLine(char** pos, uint32_t* bytesLeft,
                                                                 const char** nulHint) {
  // The type letter and its '=' must both lie inside the text.
  if (*bytesLeft < 2 || (*pos)[1] != '=') return kUnknownLine;
  // Both letter cases of each type, so that the one jump finds the line's
  // parser.
  switch ((*pos)[0]) {
  case 'v':
  case 'V':
    return ParseTextLine('v', pos, bytesLeft);
  case 's':
  case 'S':
    return ParseTextLine('s', pos, bytesLeft);
  case 'i':
  case 'I':
    return ParseTextLine('i', pos, bytesLeft);
  case 'u':
  case 'U':
    return ParseTextLine('u', pos, bytesLeft);
  case 'e':
  case 'E':
    return ParseTextLine('e', pos, bytesLeft);
  case 'p':
  case 'P':
    return ParseTextLine('p', pos, bytesLeft);
  case 'o':
  case 'O':
    return ParseOriginLine(pos, bytesLeft);
  case 'c':
  case 'C':
    return ParseConnectionLine(pos, bytesLeft);
  case 'b':
  case 'B':
    return ParseBandwidthLine(pos, bytesLeft);
  case 't':
  case 'T':
    return ParseTimeLine(pos, bytesLeft);
  case 'k':
  case 'K':
    return ParseKeyLine(pos, bytesLeft);
  case 'm':
  case 'M':
    return ParseMediaLine(pos, bytesLeft, nulHint);
  case 'a':
  case 'A':
    return ParseAttributeLine(pos, bytesLeft);
  default:
    return kUnknownLine;
  }
}

int32_t CSdpDocument::ParseText(char* text, uint32_t* bytesLeft) {
  if (!text || !bytesLeft || *bytesLeft == 0) return px::kSdpNothingParsed;
  char* pos = text;
  int32_t result = px::kSdpNothingParsed;
  // Shared by all media sections of this text, so that each can find where
  // the text's first NUL ahead lies without looking through the rest again.
  const char* nulHint = nullptr;
  for (;;) {
    // A CR is not blank here: a line that begins with one is skipped whole.
    while (*bytesLeft != 0 && (*pos == '\t' || *pos == '\n' || *pos == ' ')) {
      px::Advance(&pos, bytesLeft, 1);
    }
    if (*bytesLeft == 0) {
      if (result == px::kSdpNothingParsed) px::ReportRejection(nullptr, "no line of a known type");
      return result;
    }

    char* const lineStart = pos;
    const int32_t resultBefore = result;
    const int32_t lineResult = DispatchLine(&pos, bytesLeft, &nulHint);
    if (lineResult == kUnknownLine) {
      // The CR LF line end that a field line leaves is no line of its own
      // (stepped over here as the skip would); anything else is reported as
      // skipped.
      if (pos[0] == '\r' && (*bytesLeft == 1 || pos[1] == '\n')) {
        px::Advance(&pos, bytesLeft, *bytesLeft == 1 ? 1 : 2);
        continue;
      }
      px::ReportLineSkipped(pos, *bytesLeft, false);
      SkipLine(&pos, bytesLeft);
      continue;
    }
    result = lineResult;
    // A failed field line fails the text. So does a text line whose copy
    // could not be made: going on would hand out a document that silently
    // lacks that line, and the caller could not tell it from the text.
    if (result == px::kSdpMissingInput || result == px::kSdpOutOfMemory) {
      // An o= or t= line without a value, which a tolerant parse passes over
      // (the line's field failed for it and left the cursor at the line).
      if (result == px::kSdpMissingInput && pos == lineStart &&
          PassesOverEmptyLine(lineStart, *bytesLeft)) {
        result = resultBefore;
        SkipLine(&pos, bytesLeft);
        continue;
      }
      px::ReportLineFailed(lineStart, result == px::kSdpOutOfMemory);
      return result;
    }
    // A parser that took nothing would meet the same line again forever.
    if (pos == lineStart) SkipLine(&pos, bytesLeft);
  }
}

char* CSdpDocument::LineText(char* value, size_t n, size_t len) {
  if (!m_arena.KeepsText(value)) return px::CopyText(&m_arena, *this, value, n);
  if (n < len) value[n] = '\0'; // the CR of a CR LF end, or the blank of an unnamed session
  return value;
}

int32_t CSdpDocument::ParseOtherTextLine(char type, char* value, uint32_t len) {
  // As for s=: the CR of a CR LF line end goes, a CR inside the value is
  // text (cutting there would lose the rest of the line; the writer puts
  // it out again, and the value reads back the same).
  const size_t n = len != 0 && value[len - 1] == '\r' ? len - 1 : len;
  if (type == 'i' || type == 'u') {
    char*& member = type == 'i' ? m_information : m_uri;
    FreeText(member);
    member = LineText(value, n, len);
    return member ? px::kSdpOk : px::kSdpOutOfMemory;
  }
  // 'e', 'p'
  char* copy = LineText(value, n, len);
  if (!copy) return px::kSdpOutOfMemory;
  // A text the list cannot take stays with the arena, like the rest.
  if (!px::TryAppend(type == 'e' ? m_emails : m_phones, copy)) return px::kSdpOutOfMemory;
  return px::kSdpOk;
}

int32_t CSdpDocument::ParseOriginLine(char** pos, uint32_t* bytesLeft) {
  return ReplaceField(m_origin, CSdpOriginField::Create(*this, pos, bytesLeft, &m_arena));
}

int32_t CSdpDocument::ParseConnectionLine(char** pos, uint32_t* bytesLeft) {
  CSdpConnectionField* field = nullptr;
  const int32_t result = CSdpConnectionField::CreateOrSkip(*this, pos, bytesLeft, &m_arena, &field);
  // A line that a tolerant parse passes over leaves the connection as it
  // was; the cursor has not moved, so the loop skips the line.
  if (result == px::kSdpSkipped) return px::kSdpOk;
  return ReplaceField(m_connection, field);
}

int32_t CSdpDocument::ParseBandwidthLine(char** pos, uint32_t* bytesLeft) {
  return AppendField(m_bandwidths, CSdpBandwidthField::Create(*this, pos, bytesLeft, &m_arena));
}

int32_t CSdpDocument::ParseKeyLine(char** pos, uint32_t* bytesLeft) {
  // As in a section, a later k= line wins.
  return ReplaceField(m_key, CSdpKeyField::Create(*this, pos, bytesLeft, &m_arena));
}

int32_t CSdpDocument::ParseMediaLine(char** pos, uint32_t* bytesLeft, const char** nulHint) {
  // The section takes every line up to the next m= or v= line.
  char* const mediaLine = *pos;
  CSdpMediaDescriptor* media = m_sectionFactory(*this, pos, bytesLeft, nulHint, &m_arena);
  if (!media) {
    // A section that failed left the cursor at the start of its failed line
    // (this m= line when it could not be made at all).
    px::ReportLineFailed(*pos);
    return px::kSdpMissingInput;
  }
  media->SetTrackIndex(static_cast<int32_t>(m_media.size()));
  if (!media->LeavesAllToArena()) m_sectionsOwnMore = true;
  const int32_t result = AppendField(m_media, media, kFirstMediaRoom);
  if (result != px::kSdpOk) px::ReportLineFailed(mediaLine, true);
  return result;
}
