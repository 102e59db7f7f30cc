#include "frame/sdp_arena.h"

#include <functional>

namespace px {

namespace {
// Block sizes. A parse sizes the first block from its text (the copies of
// the text and the expected tree); without a hint it is kDefaultFirstBlock.
// Each later shared block is a quarter of what the arena already holds, at
// least kMinBlock and at most kMaxBlock: the room a tree leaves unused at its
// end then stays below a fifth of what it holds (and below kMaxBlock), while
// a tree far larger than its hint still takes few blocks (each adds a
// quarter). A request larger than a quarter of the next block gets a block
// of its own, so that switching blocks never leaves more than a quarter of
// one unused.
constexpr size_t kDefaultFirstBlock = 4096;
constexpr size_t kMinBlock = 1024;
constexpr size_t kMaxBlock = 1024 * 1024;
} // namespace

void SdpArena::SizeFirstBlock(size_t bytes) {
  if (m_blocks || m_blockSize) return;
  // A hint too large to be rounded asks for a block that cannot be had, and
  // the first allocation then fails as it would with the exact size.
  const size_t rounded = (bytes + kAlign - 1) & ~(kAlign - 1);
  m_blockSize = rounded < bytes ? bytes : rounded < kMinBlock ? kMinBlock : rounded;
}

size_t SdpArena::NextBlockSize() const {
  const size_t quarter = m_held / 4;
  if (quarter < kMinBlock) return kMinBlock;
  return quarter > kMaxBlock ? kMaxBlock : (quarter + kAlign - 1) & ~(kAlign - 1);
}

void* SdpArena::AllocateSlow(size_t bytes) {
  if (m_blockSize == 0) m_blockSize = kDefaultFirstBlock;
  const size_t rounded = (bytes + kAlign - 1) & ~(kAlign - 1);
  if (rounded < bytes || rounded > static_cast<size_t>(-1) - kHeader) return nullptr;

  // The first block takes the first request whatever its size (the copies
  // of the text a parse starts with), with the room its size hint adds.
  if (m_blocks && rounded > m_blockSize / 4) {
    // A block of its own, behind the current one: the room left in the
    // current block stays in use.
    Block* own = static_cast<Block*>(m_hooks.Alloc(kHeader + rounded));
    if (!own) return nullptr;
    own->size = rounded;
    m_held += rounded;
    own->next = m_blocks->next;
    m_blocks->next = own;
    return reinterpret_cast<char*>(own) + kHeader;
  }

  const size_t size = rounded > m_blockSize ? rounded : m_blockSize;
  if (size > static_cast<size_t>(-1) - kHeader) return nullptr;
  Block* block = static_cast<Block*>(m_hooks.Alloc(kHeader + size));
  if (!block) return nullptr;
  block->size = size;
  block->next = m_blocks;
  m_blocks = block;
  m_held += size;
  m_next = reinterpret_cast<char*>(block) + kHeader + rounded;
  m_left = size - rounded;
  m_blockSize = NextBlockSize();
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
  m_held = 0;
}

} // namespace px
