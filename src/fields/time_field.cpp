#include "fields/time_field.h"

#include "parse/sdp_cursor.h"
#include "parse/text_util.h"

namespace {
template <class T> void DestroyAll(px::SdpList<T*>& list) {
  for (T* field : list)
    px::DestroyObject(field);
  list.clear();
}

// Which follow-on line starts at p: 'r', 'z' or 0 for none.
char FollowOnKind(const char* p, uint32_t n) {
  if (n < 2 || p[1] != '=') return 0;
  const char c = px::AsciiLower(p[0]);
  return (c == 'r' || c == 'z') ? c : 0;
}

// Creates a follow-on field as its factory would, but keeps the parser's
// result: a line that is malformed ends the follow-on lines, while memory that
// could not be had must fail the whole time field (dropping the line and
// reporting success would lose it silently).
template <class T>
int32_t CreateChild(const px::SdpAllocHooks& hooks, char** pos, uint32_t* bytesLeft, T** out) {
  T* child = px::CreateObjectWith<T>(hooks);
  if (!child) return px::kSdpOutOfMemory;
  const int32_t result = child->Parse(pos, bytesLeft);
  if (result != px::kSdpOk) {
    px::DestroyObject(child);
    return result;
  }
  *out = child;
  return px::kSdpOk;
}
} // namespace

CSdpTimeField::CSdpTimeField(px::SdpResourceCallback getRc)
    : CSdpTimeField(px::ResolveAllocHooks(getRc)) {}

CSdpTimeField::CSdpTimeField(const px::SdpAllocHooks& hooks)
    : CSdpFieldBase(hooks), m_repeats(px::SdpAllocator<CSdpRepeatField*>(hooks)),
      m_zoneAdjusts(px::SdpAllocator<CSdpTimeZoneAdjustField*>(hooks)) {}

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
  return px::CreateField<CSdpTimeField>(hooks, pos, bytesLeft, arena);
}

int32_t CSdpTimeField::Parse(char** pos, uint32_t* bytesLeft) {
  if (CheckCursor(pos, bytesLeft) != px::kSdpOk) return px::kSdpMissingInput;
  char* p = *pos;
  uint32_t n = *bytesLeft;
  px::SkipPastEquals(&p, &n);
  // Only a space separates the two times: the first space before the line
  // feed, found by the same search that goes on to the line feed.
  const char* value = p;
  const uint32_t startLen = static_cast<uint32_t>(px::FindFirstOf<'\n', ' '>(p, n));
  if (startLen == n || p[startLen] != ' ') return px::kSdpMalformed; // no space in the value
  const uint32_t valueLen =
      startLen + 1 +
      static_cast<uint32_t>(px::FindFirstOf<'\n'>(p + startLen + 1, n - startLen - 1));
  px::Advance(&p, &n, valueLen);
  const char* space = value + startLen;
  // Each number is read within its own part of the line, so that white space
  // skipping never runs into the next line.
  const int64_t start = px::ParseDecimal64(value, startLen);
  const int64_t stop = px::ParseDecimal64(space + 1, valueLen - startLen - 1);

  while (n > 0 && (*p == '\t' || *p == '\n' || *p == ' '))
    px::Advance(&p, &n, 1);
  if (FollowOnKind(p, n) == 0 && m_repeats.capacity() == 0 && m_zoneAdjusts.capacity() == 0) {
    // The usual t= line: no r= or z= line follows, and the field holds no
    // list storage from before, so there is nothing to build or to free.
    m_startTime = start;
    m_stopTime = stop;
    m_parsed = true;
    *pos = p;
    *bytesLeft = n;
    return px::kSdpOk;
  }

  px::SdpList<CSdpRepeatField*> repeats(m_repeats.get_allocator());
  px::SdpList<CSdpTimeZoneAdjustField*> zones(m_zoneAdjusts.get_allocator());
  for (;;) {
    while (n > 0 && (*p == '\t' || *p == '\n' || *p == ' '))
      px::Advance(&p, &n, 1);
    const char kind = FollowOnKind(p, n);
    if (kind == 0) break;
    // A malformed line stays at the cursor for the caller's loop; it ends
    // the follow-on lines but not this field.
    bool stored;
    if (kind == 'r') {
      CSdpRepeatField* repeat = nullptr;
      const int32_t result = CreateChild(*this, &p, &n, &repeat);
      if (result == px::kSdpOutOfMemory) {
        DestroyAll(repeats);
        DestroyAll(zones);
        return px::kSdpOutOfMemory;
      }
      if (result != px::kSdpOk) break;
      stored = px::TryAppend(repeats, repeat);
      if (!stored) px::DestroyObject(repeat);
    } else {
      CSdpTimeZoneAdjustField* zone = nullptr;
      const int32_t result = CreateChild(*this, &p, &n, &zone);
      if (result == px::kSdpOutOfMemory) {
        DestroyAll(repeats);
        DestroyAll(zones);
        return px::kSdpOutOfMemory;
      }
      if (result != px::kSdpOk) break;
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
