// SdpArena: storage for the objects of one parsed tree, taken from the
// host's hooks in a few large blocks instead of one block per object.
//
// A description yields dozens of small objects (one per attribute line,
// rtpmap entry, section, ...) that all live exactly as long as their
// document, so the document's parse places them in its arena, and the arena
// hands every block back when the document goes. Such an object is still
// deleted with px::DestroyObject, which runs its destructor and leaves its
// storage to the arena (the object says so through m_sharedStorage).
//
// Only the parse allocates from an arena; it is not shared between threads.
#pragma once

#include "frame/alloc_hooks.h"

#include <cstddef>
#include <cstdint>

namespace px {

class SdpArena {
public:
  explicit SdpArena(const SdpAllocHooks& hooks) : m_hooks(hooks) {}
  ~SdpArena() { Release(); }
  SdpArena(const SdpArena&) = delete;
  SdpArena& operator=(const SdpArena&) = delete;

  // The size of the first block, from the expected size of what the parse
  // puts in it (asked before the first allocation; later it changes
  // nothing). A hint below the least block size gets that size.
  void SizeFirstBlock(size_t bytes);

  // bytes of storage aligned to kAlign; null when the hook is
  // exhausted (or the size is beyond any block).
  void* Allocate(size_t bytes) {
    const size_t rounded = (bytes + kAlign - 1) & ~(kAlign - 1);
    if (rounded >= bytes && rounded <= m_left) {
      void* p = m_next;
      m_next += rounded;
      m_left -= rounded;
      return p;
    }
    return AllocateSlow(bytes);
  }

  // Allocate from the current block only: null, and nothing changed, when
  // it has not the room (a caller with a path of its own for that case then
  // takes it, and a new block is taken there). bytes is at least 1, so that
  // a size whose rounding overflows, rounded to 0, fails the one compare.
  void* AllocateFromCurrentBlock(size_t bytes) {
    const size_t rounded = (bytes + kAlign - 1) & ~(kAlign - 1);
    if (rounded - 1 >= m_left) return nullptr;
    void* p = m_next;
    m_next += rounded;
    m_left -= rounded;
    return p;
  }

  // Storage of bytes at p that its user is done with (a list that grew out
  // of it; p came from Allocate): when it is more room than the current
  // block has left, the allocations that follow are served from it instead.
  // A list that grows by doubling would otherwise leave behind as much as it
  // holds; the objects made between its growths fill that room now.
  void Recycle(void* p, size_t bytes) {
    const size_t rounded = (bytes + kAlign - 1) & ~(kAlign - 1);
    if (rounded < bytes || rounded <= m_left) return;
    m_next = static_cast<char*>(p);
    m_left = rounded;
  }

  const SdpAllocHooks& Hooks() const { return m_hooks; }

  // The writable text that goes with the arena: n bytes at text that live
  // as long as its blocks (a document's parse copy, in its first block), so
  // that the tree's values may be its own bytes, ended by NULs written over
  // their separators, instead of copies.
  void KeepText(char* text, size_t n) {
    m_text = reinterpret_cast<uintptr_t>(text);
    m_textBytes = n;
  }
  // True when p lies in that text.
  bool KeepsText(const char* p) const {
    return reinterpret_cast<uintptr_t>(p) - m_text < m_textBytes;
  }

  // True when p lies in one of the arena's blocks (a walk over the blocks,
  // which are few: for an owner that keeps texts of both kinds).
  bool Owns(const void* p) const;

  // Hands every block back to the hooks.
  void Release();

private:
  // Every piece is aligned like the model's records (see kRecordAlign).
  static constexpr size_t kAlign = kRecordAlign;

  struct Block {
    Block* next;
    size_t size; // usable bytes behind the header
  };
  static constexpr size_t kHeader = (sizeof(Block) + kAlign - 1) & ~(kAlign - 1);

  void* AllocateSlow(size_t bytes);

  // The size of the next shared block once the first is taken: a quarter
  // of what the arena holds, within the block bounds.
  size_t NextBlockSize() const;

  SdpAllocHooks m_hooks;
  Block* m_blocks = nullptr;
  char* m_next = nullptr;
  size_t m_left = 0;
  size_t m_blockSize = 0; // the size of the next shared block
  size_t m_held = 0;      // usable bytes of every block taken
  uintptr_t m_text = 0;   // see KeepText
  size_t m_textBytes = 0;
};

// CreateObjectWithTail kept out of line: with it, the arena's path of
// CreateObjectWithTailIn is small enough to be inlined where a parse makes
// one object per line.
template <class T, class... Args>
[[gnu::noinline]] T* CreateObjectWithOwnTail(const SdpAllocHooks& hooks, size_t tailBytes,
                                             void** tail, Args&&... args) {
  return CreateObjectWithTail<T>(hooks, tailBytes, tail, std::forward<Args>(args)...);
}

// Storage for T followed by tailBytes for its own data (*tail set to their
// first byte), from arena when it is given, otherwise a block from the
// hooks; T(hooks, args...) is constructed in it. An object in the arena is
// marked so that DestroyObject leaves its storage alone. Null when storage
// cannot be had.
template <class T, class... Args>
inline T* CreateObjectWithTailIn(SdpArena* arena, const SdpAllocHooks& hooks, size_t tailBytes,
                                 void** tail, Args&&... args) {
  if (!arena) {
    return CreateObjectWithOwnTail<T>(hooks, tailBytes, tail, std::forward<Args>(args)...);
  }
  constexpr size_t offset = TailOffset<T>();
  if (tailBytes > static_cast<size_t>(-1) - offset) return nullptr;
  char* mem = static_cast<char*>(arena->Allocate(offset + tailBytes));
  if (!mem) return nullptr;
  // A constructor that throws (the lock's error) leaves its storage to the
  // arena, which hands it back with the rest.
  T* obj = ConstructWith<T>(mem, hooks, std::forward<Args>(args)...);
  obj->m_sharedStorage = true;
  *tail = mem + offset;
  return obj;
}

// CreateObjectWithTailIn for an arena's current block only: null, with
// nothing allocated, when the block has not the room or arena is null (the
// caller then takes a path that allocates). A function that makes one object
// per line and calls nothing else stays free of calls this way.
template <class T, class... Args>
inline T* CreateObjectWithTailInCurrentBlock(SdpArena* arena, const SdpAllocHooks& hooks,
                                             size_t tailBytes, void** tail, Args&&... args) {
  constexpr size_t offset = TailOffset<T>();
  if (!arena || tailBytes > static_cast<size_t>(-1) - offset) return nullptr;
  char* mem = static_cast<char*>(arena->AllocateFromCurrentBlock(offset + tailBytes));
  if (!mem) return nullptr;
  T* obj = ConstructWith<T>(mem, hooks, std::forward<Args>(args)...);
  obj->m_sharedStorage = true;
  *tail = mem + offset;
  return obj;
}

// The same without a tail.
template <class T, class... Args>
T* CreateObjectIn(SdpArena* arena, const SdpAllocHooks& hooks, Args&&... args) {
  if (!arena) return CreateObjectWith<T>(hooks, std::forward<Args>(args)...);
  void* tail = nullptr;
  return CreateObjectWithTailIn<T>(arena, hooks, 0, &tail, std::forward<Args>(args)...);
}

} // namespace px
