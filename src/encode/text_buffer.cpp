#include "encode/text_buffer.h"

#include <charconv>
#include <cstring>
#include <limits>

CSdpTextBuffer::CSdpTextBuffer(const px::SdpAllocHooks& hooks) : m_hooks(hooks) {}

CSdpTextBuffer::~CSdpTextBuffer() { Discard(); }

bool CSdpTextBuffer::Begin(uint32_t lastLength) {
  m_end = 0;
  m_failed = false;
  if (!m_text || lastLength >= kReuseLimit) {
    Discard();
    const size_t size = 2 * static_cast<size_t>(lastLength) + kInitialCapacity;
    m_text = static_cast<char*>(m_hooks.AllocZero(size));
    if (!m_text) {
      m_failed = true;
      return false;
    }
    m_capacity = size;
  }
  m_text[0] = '\0';
  return true;
}

bool CSdpTextBuffer::Reserve(size_t more) {
  if (m_failed || !m_text) {
    m_failed = true;
    return false;
  }
  // The text's length must stay below UINT32_MAX: it is handed on as a uint32.
  const size_t limit = std::numeric_limits<uint32_t>::max() - 1;
  if (more > limit - m_end) {
    m_failed = true;
    return false;
  }
  const size_t needed = m_end + more + 1; // with the terminator
  if (needed <= m_capacity) return true;
  size_t grown = m_capacity <= std::numeric_limits<size_t>::max() / 2 ? 2 * m_capacity : needed;
  if (grown < needed) grown = needed;
  char* block = static_cast<char*>(m_hooks.Alloc(grown));
  if (!block) {
    m_failed = true;
    return false;
  }
  std::memcpy(block, m_text, m_end + 1);
  m_hooks.Free(m_text);
  m_text = block;
  m_capacity = grown;
  return true;
}

bool CSdpTextBuffer::Append(const char* p, size_t n) {
  if (!Reserve(n)) return false;
  if (n) std::memcpy(m_text + m_end, p, n);
  m_end += n;
  m_text[m_end] = '\0';
  return true;
}

bool CSdpTextBuffer::Append(const char* text) { return Append(text, std::strlen(text)); }

bool CSdpTextBuffer::AppendDecimal(int64_t value) {
  char digits[24];
  const std::to_chars_result r = std::to_chars(digits, digits + sizeof(digits), value);
  return Append(digits, static_cast<size_t>(r.ptr - digits));
}

void CSdpTextBuffer::Discard() {
  m_hooks.Free(m_text);
  m_text = nullptr;
  m_capacity = 0;
  m_end = 0;
}
