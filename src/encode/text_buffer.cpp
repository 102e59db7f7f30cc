/*
 * Builds one zero-terminated text in a growing heap block obtained through the allocation hooks.
 * Begin must run first, since appending without a block counts as a failure. A failed reservation
 * is sticky: later ones fail too until the next Begin, so a writer can check once at the end.
 */
#include "encode/text_buffer.h"

#include "encode/decimal_text.h"

CSdpTextBuffer::CSdpTextBuffer(const px::SdpAllocHooks& hooks) : m_hooks(hooks) {}

CSdpTextBuffer::~CSdpTextBuffer() { Discard(); }

void CSdpTextBuffer::UpdateRoom() {
  if (m_failed || !m_text) {
    m_room = 0;
    return;
  }
  const size_t toBlockEnd = m_capacity - m_end;
  // Room counts the terminator: at end 10 in a 64-byte block it is 54, enough for 53 characters.
  const size_t toLimit = kLengthLimit - m_end + 1;
  m_room = toBlockEnd < toLimit ? toBlockEnd : toLimit;
}

bool CSdpTextBuffer::Begin(uint32_t lastLength) {
  m_end = 0;
  m_failed = false;
  // A small block is kept for the next text; after a long one it is replaced by a block sized from
  // that length.
  if (!m_text || lastLength >= kReuseLimit) {
    Discard();
    const size_t size = 2 * static_cast<size_t>(lastLength) + kInitialCapacity;
    m_text = static_cast<char*>(m_hooks.AllocZero(size));
    if (!m_text) {
      m_failed = true;
      UpdateRoom();
      return false;
    }
    m_capacity = size;
  }
  m_text[0] = '\0';
  UpdateRoom();
  return true;
}

bool CSdpTextBuffer::Reserve(size_t more) {
  if (m_failed || !m_text) {
    m_failed = true;
    UpdateRoom();
    return false;
  }
  // The text's length must stay below UINT32_MAX: it is handed on as a uint32.
  if (more > kLengthLimit - m_end) {
    m_failed = true;
    UpdateRoom();
    return false;
  }
  const size_t needed = m_end + more + 1; // with the terminator
  if (needed <= m_capacity) return true;
  // Doubling keeps copies rare; a larger request gets exactly what it needs.
  size_t grown = m_capacity <= std::numeric_limits<size_t>::max() / 2 ? 2 * m_capacity : needed;
  if (grown < needed) grown = needed;
  char* block = static_cast<char*>(m_hooks.Alloc(grown));
  if (!block) {
    m_failed = true;
    UpdateRoom();
    return false;
  }
  // The old block is freed only after its text and terminator are copied.
  std::memcpy(block, m_text, m_end + 1);
  m_hooks.Free(m_text);
  m_text = block;
  m_capacity = grown;
  return true;
}

char* CSdpTextBuffer::ExtendSlow(size_t n) {
  if (!Reserve(n)) return nullptr;
  char* out = m_text + m_end;
  m_end += n;
  m_text[m_end] = '\0';
  UpdateRoom();
  return out;
}

bool CSdpTextBuffer::Append(const char* p, size_t n) {
  char* out = Extend(n);
  if (!out) return false;
  if (n) std::memcpy(out, p, n);
  return true;
}

bool CSdpTextBuffer::Append(const char* text) { return Append(text, std::strlen(text)); }

bool CSdpTextBuffer::AppendDecimal(int64_t value) {
  const px::DecimalText digits(value);
  return AppendPieces(digits.Piece());
}

// Leaves the failure flag as it was.
void CSdpTextBuffer::Discard() {
  m_hooks.Free(m_text);
  m_text = nullptr;
  m_capacity = 0;
  m_end = 0;
  m_room = 0;
}
