// CSdpFieldBase: the base class of every field object (one parsed SDP line).
//
// It holds the allocation hooks and the parsed flag; CSdpRawLineField adds
// the copy of the field's raw line that only the origin and the key keep (so
// that the many other fields of a tree carry no room for one). Field factories follow one
// shape: obtain storage with the hooks of getRc, construct, run the parser,
// and return the object only when the parser returned 1 (CreateField below).
#pragma once

#include "frame/alloc_hooks.h"
#include "frame/sdp_arena.h"
#include "scan/sdp_results.h"

#include <cstdint>

class CSdpFieldBase : public px::SdpAllocHooks {
public:
  explicit CSdpFieldBase(px::SdpResourceCallback getRc) : px::SdpAllocHooks(getRc) {}
  // With hooks already resolved from the host's callback (a field made
  // during a parse takes those of the object that owns it).
  explicit CSdpFieldBase(const px::SdpAllocHooks& hooks) : px::SdpAllocHooks(hooks) {}
  virtual ~CSdpFieldBase();
  CSdpFieldBase(const CSdpFieldBase&) = delete;
  CSdpFieldBase& operator=(const CSdpFieldBase&) = delete;

  // Copies the raw line into buffer: -3 not parsed; -1 no raw copy (*size 0);
  // 0 buffer null or *size too small (*size set to the length needed);
  // 1 copied exactly the raw line's bytes, no terminator added. A field
  // that is not a CSdpRawLineField has no raw copy.
  virtual int32_t GetRawLine(void* buffer, uint32_t* size);

  // 1 when *pos is non-null and *bytesLeft non-zero, otherwise -1.
  static int32_t CheckCursor(char** pos, uint32_t* bytesLeft) {
    return (pos && *pos && bytesLeft && *bytesLeft != 0) ? 1 : -1;
  }

  bool IsParsed() const { return m_parsed; }

protected:
  // The parse arena comes first, so that the two flags end the base and a
  // derived field's leading small members share their word: 8 bytes less
  // for the connection, the origin and the key.
  px::SdpArena* m_parseArena = nullptr;

public:
  // Set when the field's storage belongs to its document's arena (see
  // px::SdpArena); DestroyObject then leaves the storage to the arena.
  bool m_sharedStorage = false;

  // The arena that the texts of the next Parse go to (set by the factory
  // around the parse of a field in an arena; null: blocks of their own). A
  // field marks the texts it keeps there, since a setter may replace them.
  void SetParseArena(px::SdpArena* arena) { m_parseArena = arena; }

protected:
  bool m_parsed = false; // beside m_sharedStorage
};

// A field that keeps a copy of its raw line (the origin, the key).
class CSdpRawLineField : public CSdpFieldBase {
public:
  using CSdpFieldBase::CSdpFieldBase;
  ~CSdpRawLineField() override;
  int32_t GetRawLine(void* buffer, uint32_t* size) override;

protected:
  bool m_rawLineShared = false; // m_rawLine lies in an arena
  uint32_t m_rawLen = 0;
  char* m_rawLine = nullptr;
};

namespace px {
// The common field factory: storage from getRc's hooks, construction with
// getRc, then Parse(pos, bytesLeft); the object when that returned 1, null
// (object deleted) otherwise.
template <class T> T* CreateField(SdpResourceCallback getRc, char** pos, uint32_t* bytesLeft) {
  T* field = CreateObject<T>(getRc);
  if (!field) return nullptr;
  if (field->Parse(pos, bytesLeft) != kSdpOk) {
    DestroyObject(field);
    return nullptr;
  }
  return field;
}
// The same with the owner's resolved hooks, in arena when it is given.
template <class T>
T* CreateField(const SdpAllocHooks& hooks, char** pos, uint32_t* bytesLeft,
               SdpArena* arena = nullptr) {
  T* field = CreateObjectIn<T>(arena, hooks);
  if (!field) return nullptr;
  field->SetParseArena(arena);
  const int32_t result = field->Parse(pos, bytesLeft);
  field->SetParseArena(nullptr);
  if (result != kSdpOk) {
    DestroyObject(field);
    return nullptr;
  }
  return field;
}
} // namespace px
