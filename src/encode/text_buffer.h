// CSdpTextBuffer: the encoder's output text, a growable NUL-terminated buffer
// on the host's allocation hooks.
//
// A generation starts with Begin, which keeps the block of the previous
// generation while its text stayed short (so encoding descriptions of
// ordinary size again and again allocates once) and otherwise takes a fresh
// block of twice the previous length plus 128 KiB. Pieces are appended at the
// end kept in m_end, so writing a text is linear in its length. A piece that
// does not fit grows the block to max(needed, 2 x capacity); nothing is ever
// written past the block. The text is limited to UINT32_MAX - 1 bytes because
// its length travels as a uint32.
//
// A failed append (no memory, or the length limit) leaves the text as it was
// and marks the buffer failed; later appends do nothing until the next Begin,
// so a writer may append a whole line and look at Failed() once.
//
// The writers append a line at a time with AppendPieces: the line is
// measured first, room is made once, and the pieces are copied in without
// further checks - one bounds check per line instead of one per piece.
#pragma once

#include "encode/text_piece.h"
#include "frame/alloc_hooks.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

class CSdpTextBuffer {
public:
  // The first block of a generation, and the reuse limit of a block.
  static constexpr size_t kInitialCapacity = 131072;
  static constexpr uint32_t kReuseLimit = 65535;
  // The longest text: its length must stay below UINT32_MAX.
  static constexpr size_t kLengthLimit = std::numeric_limits<uint32_t>::max() - 1;

  explicit CSdpTextBuffer(const px::SdpAllocHooks& hooks);
  ~CSdpTextBuffer();
  CSdpTextBuffer(const CSdpTextBuffer&) = delete;
  CSdpTextBuffer& operator=(const CSdpTextBuffer&) = delete;

  // Starts an empty text. lastLength is the length of the previous text
  // written successfully (0 when there was none). False when no block could
  // be obtained.
  bool Begin(uint32_t lastLength);
  // Appends n bytes of p (or a NUL-terminated text, or a signed decimal
  // number). False when the buffer has failed.
  bool Append(const char* p, size_t n);
  bool Append(const char* text);
  bool AppendDecimal(int64_t value);
  // Appends the pieces in order as one run: all of them or, when the buffer
  // fails, none. False when the buffer has failed.
  template <class... Pieces> bool AppendPieces(const Pieces&... pieces) {
    char* out = Extend((size_t{0} + ... + pieces.length));
    if (!out) return false;
    ((px::CopyBytes(out, pieces.text, pieces.length), out += pieces.length), ...);
    return true;
  }
  // Lengthens the text by n bytes and answers where they start; the caller
  // writes exactly n bytes there (the terminator after them is in place).
  // Null, with the text unchanged, when the buffer has failed or fails now.
  char* Extend(size_t n) {
    // The common case: a live block with room, below the length limit.
    if (n < m_room) {
      char* out = m_text + m_end;
      m_end += n;
      m_room -= n;
      m_text[m_end] = '\0';
      return out;
    }
    return ExtendSlow(n);
  }
  // Frees the block; the buffer then holds no text.
  void Discard();

  bool Failed() const { return m_failed; }
  // The text (NUL-terminated) and its length; null and 0 without a block.
  const char* Text() const { return m_text; }
  size_t Length() const { return m_end; }
  size_t Capacity() const { return m_capacity; }

private:
  bool Reserve(size_t more);
  char* ExtendSlow(size_t n);
  // Sets m_room from the block, the length and the failure mark.
  void UpdateRoom();

  px::SdpAllocHooks m_hooks;
  char* m_text = nullptr;
  size_t m_capacity = 0;
  size_t m_end = 0;
  // One more than the bytes Extend may add without a check: bounded by the
  // block (the terminator included) and the length limit; 0 without a live
  // block or after a failure, so that every append then takes the slow path.
  size_t m_room = 0;
  bool m_failed = false;
};
