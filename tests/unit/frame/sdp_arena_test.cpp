#include "frame/sdp_arena.h"

#include "frame/sdp_allocator.h"
#include "support/alloc_host.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// An object that can live in an arena, and counts its destructor runs.
int g_destroyed = 0;
struct Probe : px::SdpAllocHooks {
  explicit Probe(const px::SdpAllocHooks& hooks) : px::SdpAllocHooks(hooks) {}
  virtual ~Probe() { ++g_destroyed; }
  bool m_sharedStorage = false;
};

TEST(SdpArena, ServesAlignedStorageFromFewBlocks) {
  pxtest::ResetAllocHost();
  {
    px::SdpArena arena(px::ResolveAllocHooks(pxtest::CountingGetRc));
    arena.SizeFirstBlock(2048);
    std::vector<char*> blocks;
    for (size_t bytes : {1u, 7u, 16u, 33u, 100u, 5u}) {
      char* p = static_cast<char*>(arena.Allocate(bytes));
      ASSERT_NE(nullptr, p);
      EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(p) % px::kRecordAlign);
      std::memset(p, 0x5a, bytes); // each piece is its own
      EXPECT_TRUE(arena.Owns(p));
      EXPECT_TRUE(arena.Owns(p + bytes - 1));
      blocks.push_back(p);
    }
    EXPECT_EQ(1u, pxtest::Allocations());
    // A request larger than a quarter of a block gets a block of its own and
    // leaves the shared one in use.
    char* big = static_cast<char*>(arena.Allocate(100000));
    ASSERT_NE(nullptr, big);
    EXPECT_TRUE(arena.Owns(big + 99999));
    char* after = static_cast<char*>(arena.Allocate(16));
    // The last piece of 5 bytes took one alignment unit (16 bytes on x86-64
    // and aarch64, 8 on armhf and s390x).
    EXPECT_EQ(blocks.back() + px::kRecordAlign, after);
    EXPECT_EQ(2u, pxtest::Allocations());

    int outside = 0;
    EXPECT_FALSE(arena.Owns(&outside));
  }
  EXPECT_EQ(0, pxtest::LiveBlocks()); // the arena hands every block back
}

TEST(SdpArena, FullBlocksAreFollowedByLargerOnes) {
  pxtest::ResetAllocHost();
  px::SdpArena arena(px::ResolveAllocHooks(pxtest::CountingGetRc));
  arena.SizeFirstBlock(1); // raised to the smallest first block
  size_t total = 0;
  while (pxtest::Allocations() < 20) {
    ASSERT_NE(nullptr, arena.Allocate(64));
    total += 64;
  }
  // Each new block is a quarter of what the arena holds, so the first 19
  // blocks hold far more than 19 of the first one's size (about 115 KiB).
  EXPECT_GT(total, 80u * 1024);
  arena.Release();
  EXPECT_EQ(0, pxtest::LiveBlocks());
  EXPECT_NE(nullptr, arena.Allocate(8)); // usable again after a release
  arena.Release();
  EXPECT_EQ(0, pxtest::LiveBlocks());
}

// A list in the arena that grows by doubling leaves its earlier storage
// behind; when that is more room than the current block has left, the
// arena serves the allocations that follow from it.
TEST(SdpArena, StorageAListGrewOutOfServesLaterAllocations) {
  pxtest::ResetAllocHost();
  {
    const px::SdpAllocHooks hooks = px::ResolveAllocHooks(pxtest::CountingGetRc);
    px::SdpArena arena(hooks);
    arena.SizeFirstBlock(7 * 1024);
    px::SdpList<uint64_t> list{px::SdpAllocator<uint64_t>(hooks, &arena)};
    px::ReserveFirst(list, 256); // 2 KiB of the first block
    for (uint64_t i = 0; i < 256; ++i)
      ASSERT_TRUE(px::TryAppend(list, i));
    const char* before = reinterpret_cast<const char*>(list.data());
    ASSERT_TRUE(px::TryAppend(list, uint64_t{256})); // grows to 4 KiB: 1 KiB is left
    for (uint64_t i = 0; i <= 256; ++i)
      ASSERT_EQ(i, list[i]);
    char* next = static_cast<char*>(arena.Allocate(1500));
    EXPECT_EQ(before, next);              // the 2 KiB the list grew out of
    std::memset(next, 0x5a, 1500);        // is the arena's to give
    EXPECT_EQ(256u, list[256]);           // and holds none of the list
    EXPECT_EQ(1u, pxtest::Allocations()); // all in the first block
    // A smaller piece of storage than the block has left changes nothing.
    arena.Recycle(next, 16);
    EXPECT_EQ(next + 1504, arena.Allocate(16));
  }
  EXPECT_EQ(0, pxtest::LiveBlocks());
}

TEST(SdpArena, RefusedBlockGivesNull) {
  pxtest::ResetAllocHost(1);
  px::SdpArena arena(px::ResolveAllocHooks(pxtest::CountingGetRc));
  EXPECT_EQ(nullptr, arena.Allocate(16));
  EXPECT_EQ(nullptr, arena.Allocate(static_cast<size_t>(-1)));
  pxtest::ResetAllocHost();
  EXPECT_NE(nullptr, arena.Allocate(16));
  arena.Release();
  EXPECT_EQ(0, pxtest::LiveBlocks());
}

TEST(SdpArena, ObjectsInTheArenaAreDestroyedButNotFreed) {
  pxtest::ResetAllocHost();
  const px::SdpAllocHooks hooks = px::ResolveAllocHooks(pxtest::CountingGetRc);
  g_destroyed = 0;
  {
    px::SdpArena arena(hooks);
    void* tail = nullptr;
    Probe* inArena = px::CreateObjectWithTailIn<Probe>(&arena, hooks, 40, &tail);
    ASSERT_NE(nullptr, inArena);
    EXPECT_TRUE(inArena->m_sharedStorage);
    EXPECT_EQ(reinterpret_cast<char*>(inArena) + px::TailOffset<Probe>(), tail);
    std::memset(tail, 1, 40);
    Probe* own = px::CreateObjectIn<Probe>(nullptr, hooks); // no arena: a block of its own
    ASSERT_NE(nullptr, own);
    EXPECT_FALSE(own->m_sharedStorage);
    const uint64_t blocks = pxtest::Allocations();
    px::DestroyObject(inArena);
    EXPECT_EQ(0u, pxtest::Frees());
    px::DestroyObject(own);
    EXPECT_EQ(1u, pxtest::Frees());
    EXPECT_EQ(2, g_destroyed);
    EXPECT_EQ(2u, blocks);
  }
  EXPECT_EQ(0, pxtest::LiveBlocks());
}

// The current block only: null, with nothing taken from the hooks and the
// block as it was, when there is no block or not the room; otherwise the
// piece right behind the last one.
TEST(SdpArena, CurrentBlockServesOnlyWhatItHolds) {
  pxtest::ResetAllocHost();
  const px::SdpAllocHooks hooks = px::ResolveAllocHooks(pxtest::CountingGetRc);
  g_destroyed = 0;
  {
    px::SdpArena arena(hooks);
    void* tail = nullptr;
    EXPECT_EQ(nullptr, arena.AllocateFromCurrentBlock(1));
    EXPECT_EQ(nullptr, px::CreateObjectWithTailInCurrentBlock<Probe>(&arena, hooks, 8, &tail));
    EXPECT_EQ(nullptr, px::CreateObjectWithTailInCurrentBlock<Probe>(nullptr, hooks, 8, &tail));
    EXPECT_EQ(0u, pxtest::Allocations());

    char* first = static_cast<char*>(arena.Allocate(16));
    ASSERT_NE(nullptr, first);
    char* next = static_cast<char*>(arena.AllocateFromCurrentBlock(5));
    EXPECT_EQ(first + 16, next);
    Probe* probe = px::CreateObjectWithTailInCurrentBlock<Probe>(&arena, hooks, 40, &tail);
    ASSERT_NE(nullptr, probe);
    EXPECT_TRUE(probe->m_sharedStorage);
    EXPECT_EQ(next + px::kRecordAlign, reinterpret_cast<char*>(probe));
    EXPECT_EQ(reinterpret_cast<char*>(probe) + px::TailOffset<Probe>(), tail);
    std::memset(tail, 1, 40);

    EXPECT_EQ(nullptr, arena.AllocateFromCurrentBlock(1u << 20));
    EXPECT_EQ(nullptr, arena.AllocateFromCurrentBlock(static_cast<size_t>(-1)));
    EXPECT_EQ(nullptr, px::CreateObjectWithTailInCurrentBlock<Probe>(
                           &arena, hooks, static_cast<size_t>(-1), &tail));
    const size_t used =
        (px::TailOffset<Probe>() + 40 + px::kRecordAlign - 1) / px::kRecordAlign * px::kRecordAlign;
    EXPECT_EQ(reinterpret_cast<char*>(probe) + used, arena.AllocateFromCurrentBlock(1));

    // Pieces up to the block's end; the next block is the slow path's.
    size_t pieces = 0;
    while (arena.AllocateFromCurrentBlock(64))
      ++pieces;
    EXPECT_GT(pieces, 0u);
    EXPECT_EQ(1u, pxtest::Allocations());
    EXPECT_NE(nullptr, arena.Allocate(64));
    EXPECT_EQ(2u, pxtest::Allocations());
    EXPECT_NE(nullptr, arena.AllocateFromCurrentBlock(64));

    px::DestroyObject(probe);
    EXPECT_EQ(1, g_destroyed);
    EXPECT_EQ(0u, pxtest::Frees());
  }
  EXPECT_EQ(0, pxtest::LiveBlocks());
}

TEST(SdpArena, ListsInTheArenaGrowWithoutFreeing) {
  pxtest::ResetAllocHost();
  const px::SdpAllocHooks hooks = px::ResolveAllocHooks(pxtest::CountingGetRc);
  px::SdpArena arena(hooks);
  {
    px::SdpList<int> list{px::SdpAllocator<int>(hooks, &arena)};
    for (int i = 0; i < 100; ++i)
      ASSERT_TRUE(px::TryAppend(list, i));
    EXPECT_EQ(99, list.back());
    EXPECT_TRUE(arena.Owns(list.data()));
  }
  EXPECT_EQ(0u, pxtest::Frees()); // the list's old storage stays with the arena
  arena.Release();
  EXPECT_EQ(0, pxtest::LiveBlocks());
}

} // namespace
