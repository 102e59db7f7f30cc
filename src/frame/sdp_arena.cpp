#include "frame/sdp_arena.h"

#include <functional>

namespace px {

namespace {
// Block sizes: a first block for a tree of unknown size, the bounds of a
// first block sized from a hint, and the largest shared block. Each new
// shared block doubles the last one up to that bound; a request larger than
// a quarter of the next block gets a block of its own, so that switching
// blocks never leaves more than a quarter of one unused.
constexpr size_t kDefaultFirstBlock = 4096;
constexpr size_t kMinFirstBlock = 1024;
constexpr size_t kMaxBlock = 64 * 1024;
} // namespace

void SdpArena::SizeFirstBlock(size_t bytes) {
  if (m_blocks || m_blockSize) return;
  if (bytes < kMinFirstBlock) bytes = kMinFirstBlock;
  if (bytes > kMaxBlock) bytes = kMaxBlock;
  m_blockSize = bytes;
}

void* SdpArena::AllocateSlow(size_t bytes) {
  if (m_blockSize == 0) m_blockSize = kDefaultFirstBlock;
  const size_t rounded = (bytes + kAlign - 1) & ~(kAlign - 1);
  if (rounded < bytes || rounded > static_cast<size_t>(-1) - kHeader) return nullptr;

  if (rounded > m_blockSize / 4) {
    // A block of its own, behind the current one: the room left in the
    // current block stays in use.
    Block* own = static_cast<Block*>(m_hooks.Alloc(kHeader + rounded));
    if (!own) return nullptr;
    own->size = rounded;
    if (m_blocks) {
      own->next = m_blocks->next;
      m_blocks->next = own;
    } else {
      own->next = nullptr;
      m_blocks = own;
    }
    return reinterpret_cast<char*>(own) + kHeader;
  }

  Block* block = static_cast<Block*>(m_hooks.Alloc(kHeader + m_blockSize));
  if (!block) return nullptr;
  block->size = m_blockSize;
  block->next = m_blocks;
  m_blocks = block;
  m_next = reinterpret_cast<char*>(block) + kHeader + rounded;
  m_left = m_blockSize - rounded;
  if (m_blockSize < kMaxBlock)
    m_blockSize = m_blockSize * 2 > kMaxBlock ? kMaxBlock : m_blockSize * 2;
  return reinterpret_cast<char*>(block) + kHeader;
}

bool SdpArena::Owns(const void* p) const {
  const std::less<const void*> before;
  for (const Block* b = m_blocks; b; b = b->next) {
    const char* data = reinterpret_cast<const char*>(b) + kHeader;
    if (!before(p, data) && before(p, data + b->size)) return true;
  }
  return false;
}

void SdpArena::Release() {
  while (m_blocks) {
    Block* next = m_blocks->next;
    m_hooks.Free(m_blocks);
    m_blocks = next;
  }
  m_next = nullptr;
  m_left = 0;
}

} // namespace px
