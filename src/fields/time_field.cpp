#include "fields/time_field.h"

#include "scan/byte_scan.h"
#include "scan/sdp_cursor.h"
#include "scan/parse_report.h"
#include "scan/text_util.h"

namespace {
template <class T> void DestroyAll(px::SdpList<T*>& list) {
  for (T* field : list)
    px::DestroyObject(field);
  list.clear();
}

// Which follow-on line starts at p: 'r', 'z' or 0 for none.
char FollowOnKind(const char* p, uint32_t n) {
  if (n < 2 || p[1] != '=') return 0;
  // Setting bit 5 turns only 'R' into 'r' and only 'Z' into 'z'.
  const char c = static_cast<char>(p[0] | 0x20);
  return (c == 'r' || c == 'z') ? c : 0;
}

// Creates a follow-on field as its factory would (in arena when it is
// given), but keeps the parser's result: a line that is malformed ends the
// follow-on lines, while memory that could not be had must fail the whole
// time field (dropping the line and reporting success would lose it
// silently).
template <class T>
int32_t CreateChild(const px::SdpAllocHooks& hooks, px::SdpArena* arena, char** pos,
                    uint32_t* bytesLeft, T** out) {
  T* child = px::CreateObjectIn<T>(arena, hooks);
  if (!child) return px::kSdpOutOfMemory;
  const int32_t result = child->Parse(pos, bytesLeft);
  if (result != px::kSdpOk) {
    px::DestroyObject(child);
    return result;
  }
  *out = child;
  return px::kSdpOk;
}

// Where the value of a time line ends (valueLen, at its line feed or the end
// of the text) and where the start time in it does (startLen, at the first
// space before the line feed, which only a space separates from the stop
// time). False when no space comes before the line feed.
inline bool ScanTimeValue(const char* p, uint32_t n, uint32_t* startLen, uint32_t* valueLen) {
  // The usual line has both within its first 16 bytes.
  if (n >= 16) {
    const px::ByteBlock v = px::ByteBlock::Load(p);
    const unsigned lf = v.Of<'\n'>();
    const unsigned space = v.Of<' '>();
    const unsigned stops = lf | space;
    if (stops != 0) {
      const uint32_t at = px::LowestBit(stops);
      if ((lf >> at) & 1u) return false;
      *startLen = at;
      // The line feeds after the space (bit 15 at most is the space's, so
      // the shift stays within the word).
      const unsigned after = lf & ~((2u << at) - 1u);
      *valueLen = after != 0 ? px::LowestBit(after)
                             : 16 + static_cast<uint32_t>(px::FindFirstOf<'\n'>(p + 16, n - 16));
      return true;
    }
  }
  const uint32_t len = static_cast<uint32_t>(px::FindFirstOf<'\n', ' '>(p, n));
  if (len == n || p[len] != ' ') return false;
  *startLen = len;
  *valueLen = len + 1 + static_cast<uint32_t>(px::FindFirstOf<'\n'>(p + len + 1, n - len - 1));
  return true;
}

// An r= or z= line after a t= line that its parser found malformed (one
// without a value): it ends the follow-on lines, and the document's loop
// skips it; a tolerant parse steps over it (true) and reads on.
[[gnu::cold]] bool PassOverFaultyFollowOn(char kind, char** p, uint32_t* n) {
  if (!px::TolerantParse()) {
    px::ReportWarning(*p, kind == 'r' ? "r=: empty, ends the repeat and zone lines"
                                      : "z=: empty, ends the repeat and zone lines");
    return false;
  }
  px::ReportWarning(*p, kind == 'r' ? "r=: empty, line skipped" : "z=: empty, line skipped");
  px::Advance(p, n, static_cast<uint32_t>(px::FindFirstOf<'\n'>(*p, *n)));
  return true;
}

// Whether a time opens with a number (blanks before it aside): a digit, or
// a sign and a digit. Any other reads as 0.
bool IsTimeNumber(const char* p, uint32_t n) {
  uint32_t i = 0;
  while (i < n && (p[i] == ' ' || p[i] == '\t'))
    ++i;
  if (i < n && (p[i] == '-' || p[i] == '+')) ++i;
  return i < n && px::IsAsciiDigit(p[i]);
}

// ReadTime of a time that does not open with a digit: a warning of the line
// at line when it is no number at all.
[[gnu::noinline, gnu::cold]] int64_t ReadOddTime(const char* line, const char* p, uint32_t n,
                                                 bool start) {
  if (!IsTimeNumber(p, n)) {
    px::ReportWarning(line, start ? "t=: start time not a number, read as 0"
                                  : "t=: stop time not a number, read as 0");
  }
  return px::ParseDecimal64(p, n);
}

// ParseDecimal64 of the n bytes at p (the start or the stop time of the
// line at line), where most times are the single digit 0 of a session
// without bounds: a digit that no other digit follows is its own value.
inline int64_t ReadTime(const char* line, const char* p, uint32_t n, bool start) {
  if (n != 0 && px::IsAsciiDigit(p[0])) {
    if (n == 1 || !px::IsAsciiDigit(p[1])) return p[0] - '0';
    return px::ParseDecimal64(p, n);
  }
  return ReadOddTime(line, p, n, start);
}

// The t= line at p (n bytes of text): its two times, and the cursor after
// it and the blanks and line feeds that follow.
struct TimeLine {
  int64_t start;
  int64_t stop;
  char* next;
  uint32_t nextLeft;
};

// Steps over the blanks and line feeds after a time line.
inline void TakeTimeLine(char* p, uint32_t n, int64_t start, int64_t stop, TimeLine* out) {
  while (n > 0 && (*p == '\t' || *p == '\n' || *p == ' '))
    px::Advance(&p, &n, 1);
  out->start = start;
  out->stop = stop;
  out->next = p;
  out->nextLeft = n;
}

// A t= line whose value holds no space (the value at p, n bytes of text
// left): a strict parse rejects it; a tolerant one reads a single time as
// the start (FLIR's "t=now-" as 0 0, as the common RTSP clients read it),
// times separated by a TAB as two, and passes over an empty line (the
// document does, see TimeLineIsEmpty).
[[gnu::noinline]] bool ScanFaultyTimeLine(const char* line, char* p, uint32_t n, TimeLine* out) {
  const uint32_t valueLen = static_cast<uint32_t>(px::FindFirstOf<'\n'>(p, n));
  const uint32_t textLen = valueLen != 0 && p[valueLen - 1] == '\r' ? valueLen - 1 : valueLen;
  const bool empty = textLen == 0;
  if (!px::TolerantParse()) {
    px::ReportRejection(line, empty ? "t=: empty" : "t=: one time, the stop time missing");
    return false;
  }
  if (empty) return false;
  const char* value = p;
  uint32_t startLen = 0;
  while (startLen < textLen && value[startLen] != '\t')
    ++startLen;
  int64_t start = 0;
  int64_t stop = 0;
  if (startLen < textLen) {
    px::ReportWarning(line, "t=: times separated by a TAB");
    start = ReadTime(line, value, startLen, true);
    stop = ReadTime(line, value + startLen + 1, valueLen - startLen - 1, false);
  } else if (textLen == 4 && px::StartsWithNoCase(value, 4, "now-")) {
    px::ReportWarning(line, "t=: now- read as 0 0");
  } else {
    px::ReportWarning(line, "t=: one time, the stop time read as 0");
    start = ReadTime(line, value, textLen, true);
  }
  px::Advance(&p, &n, valueLen);
  TakeTimeLine(p, n, start, stop, out);
  return true;
}

// False when the line is malformed (no space before its line feed).
[[gnu::always_inline]] inline bool ScanTimeLine(char* p, uint32_t n, TimeLine* out) {
  const char* const line = p;
  px::SkipPastEquals(&p, &n);
  const char* value = p;
  uint32_t startLen = 0;
  uint32_t valueLen = 0;
  if (!ScanTimeValue(p, n, &startLen, &valueLen)) return ScanFaultyTimeLine(line, p, n, out);
  px::Advance(&p, &n, valueLen);
  // Each number is read within its own part of the line, so that white space
  // skipping never runs into the next line. A time that is not a number
  // reads as 0, with a warning.
  const int64_t start = ReadTime(line, value, startLen, true);
  TakeTimeLine(p, n, start, ReadTime(line, value + startLen + 1, valueLen - startLen - 1, false),
               out);
  return true;
}
} // namespace

CSdpTimeField::CSdpTimeField(px::SdpResourceCallback getRc)
    : CSdpTimeField(px::ResolveAllocHooks(getRc)) {}

CSdpTimeField::CSdpTimeField(const px::SdpAllocHooks& hooks)
    : CSdpFieldBase(hooks), m_repeats(px::SdpAllocator<CSdpRepeatField*>(*this)),
      m_zoneAdjusts(px::SdpAllocator<CSdpTimeZoneAdjustField*>(*this)) {}

CSdpTimeField::~CSdpTimeField() {
  DestroyAll(m_repeats);
  DestroyAll(m_zoneAdjusts);
}

CSdpTimeField* CSdpTimeField::Create(px::SdpResourceCallback getRc, char** pos,
                                     uint32_t* bytesLeft) {
  return px::CreateField<CSdpTimeField>(getRc, pos, bytesLeft);
}

CSdpTimeField* CSdpTimeField::Create(const px::SdpAllocHooks& hooks, char** pos,
                                     uint32_t* bytesLeft, px::SdpArena* arena) {
  if (!arena) return px::CreateField<CSdpTimeField>(hooks, pos, bytesLeft, arena);
  // The line is read before the field is made, so that a field without r=
  // or z= lines costs no more than its storage.
  if (CheckCursor(pos, bytesLeft) != px::kSdpOk) return nullptr;
  TimeLine line;
  if (!ScanTimeLine(*pos, *bytesLeft, &line)) return nullptr;
  // The usual field takes room left in the arena's block and calls nothing;
  // CreateOther makes any other.
  void* tail = nullptr;
  CSdpTimeField* field =
      FollowOnKind(line.next, line.nextLeft) == 0
          ? px::CreateObjectWithTailInCurrentBlock<CSdpTimeField>(arena, hooks, 0, &tail)
          : nullptr;
  if (!field)
    return CreateOther(hooks, arena, line.start, line.stop, line.next, line.nextLeft, pos,
                       bytesLeft);
  field->m_startTime = line.start;
  field->m_stopTime = line.stop;
  field->m_parsed = true;
  *pos = line.next;
  *bytesLeft = line.nextLeft;
  return field;
}

CSdpTimeField* CSdpTimeField::CreateOther(const px::SdpAllocHooks& hooks, px::SdpArena* arena,
                                          int64_t start, int64_t stop, char* p, uint32_t n,
                                          char** pos, uint32_t* bytesLeft) {
  void* tail = nullptr;
  CSdpTimeField* field = px::CreateObjectWithTailIn<CSdpTimeField>(arena, hooks, 0, &tail);
  if (!field) return nullptr;
  if (FollowOnKind(p, n) == 0) {
    field->m_startTime = start;
    field->m_stopTime = stop;
    field->m_parsed = true;
    *pos = p;
    *bytesLeft = n;
    return field;
  }
  if (field->ParseFollowOn(start, stop, p, n, arena, pos, bytesLeft) != px::kSdpOk) {
    px::DestroyObject(field);
    return nullptr;
  }
  return field;
}

int32_t CSdpTimeField::Parse(char** pos, uint32_t* bytesLeft) {
  if (CheckCursor(pos, bytesLeft) != px::kSdpOk) return px::kSdpMissingInput;
  TimeLine line;
  if (!ScanTimeLine(*pos, *bytesLeft, &line)) return px::kSdpMalformed;
  if (FollowOnKind(line.next, line.nextLeft) == 0 && m_repeats.capacity() == 0 &&
      m_zoneAdjusts.capacity() == 0) {
    // The usual t= line: no r= or z= line follows, and the field holds no
    // list storage from before, so there is nothing to build or to free.
    m_startTime = line.start;
    m_stopTime = line.stop;
    m_parsed = true;
    *pos = line.next;
    *bytesLeft = line.nextLeft;
    return px::kSdpOk;
  }
  return ParseFollowOn(line.start, line.stop, line.next, line.nextLeft, m_parseArena, pos,
                       bytesLeft);
}

int32_t CSdpTimeField::ParseFollowOn(int64_t start, int64_t stop, char* p, uint32_t n,
                                     px::SdpArena* arena, char** pos, uint32_t* bytesLeft) {
  px::SdpList<CSdpRepeatField*> repeats(m_repeats.get_allocator());
  px::SdpList<CSdpTimeZoneAdjustField*> zones(m_zoneAdjusts.get_allocator());
  for (;;) {
    while (n > 0 && (*p == '\t' || *p == '\n' || *p == ' '))
      px::Advance(&p, &n, 1);
    const char kind = FollowOnKind(p, n);
    if (kind == 0) break;
    // A malformed line stays at the cursor for the caller's loop; it ends
    // the follow-on lines but not this field. A tolerant parse passes over
    // it and goes on with the lines after it.
    bool stored;
    if (kind == 'r') {
      CSdpRepeatField* repeat = nullptr;
      const int32_t result = CreateChild(*this, arena, &p, &n, &repeat);
      if (result == px::kSdpOutOfMemory) {
        DestroyAll(repeats);
        DestroyAll(zones);
        return px::kSdpOutOfMemory;
      }
      if (result != px::kSdpOk) {
        if (!PassOverFaultyFollowOn(kind, &p, &n)) break;
        continue;
      }
      stored = px::TryAppend(repeats, repeat);
      if (!stored) px::DestroyObject(repeat);
    } else {
      CSdpTimeZoneAdjustField* zone = nullptr;
      const int32_t result = CreateChild(*this, arena, &p, &n, &zone);
      if (result == px::kSdpOutOfMemory) {
        DestroyAll(repeats);
        DestroyAll(zones);
        return px::kSdpOutOfMemory;
      }
      if (result != px::kSdpOk) {
        if (!PassOverFaultyFollowOn(kind, &p, &n)) break;
        continue;
      }
      stored = px::TryAppend(zones, zone);
      if (!stored) px::DestroyObject(zone);
    }
    if (!stored) {
      DestroyAll(repeats);
      DestroyAll(zones);
      return px::kSdpOutOfMemory;
    }
  }

  DestroyAll(m_repeats);
  DestroyAll(m_zoneAdjusts);
  m_repeats.swap(repeats);
  m_zoneAdjusts.swap(zones);
  m_startTime = start;
  m_stopTime = stop;
  m_parsed = true;
  *pos = p;
  *bytesLeft = n;
  return px::kSdpOk;
}

void CSdpTimeField::SetStartTime(const char* text) {
  m_startTime = text ? px::ParseDecimal64(text) : 0;
}

void CSdpTimeField::SetStopTime(const char* text) {
  m_stopTime = text ? px::ParseDecimal64(text) : 0;
}
