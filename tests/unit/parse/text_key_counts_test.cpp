/*
 * Holds a counted set of 64-bit text keys to three promises: letter case alone does not change a
 * key, counts and membership match a plain model through 200000 mixed steps, and a refused
 * allocation leaves the object not ready instead of partly filled. Build comes before the first
 * Add, even for an empty list, and Drop ends with a total of zero.
 */
#include "parse/text_key_counts.h"

#include "support/alloc_host.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using px::SdpTextKeyCounts;

TEST(SdpTextKeyCounts, KeysIgnoreLetterCaseOnly) {
  EXPECT_EQ(SdpTextKeyCounts::KeyOf("User@Example.COM"),
            SdpTextKeyCounts::KeyOf("user@example.com"));
  EXPECT_NE(SdpTextKeyCounts::KeyOf("user@example.com"),
            SdpTextKeyCounts::KeyOf("user@example.co"));
  EXPECT_NE(SdpTextKeyCounts::KeyOf("a["), SdpTextKeyCounts::KeyOf("a{")); // not case letters
}

// Counts through growth, and through churn that leaves many keys without
// entries (the table is then made again at its size), against a plain model.
TEST(SdpTextKeyCounts, CountsFollowAddAndRemove) {
  const px::SdpAllocHooks hooks = px::ResolveAllocHooks(nullptr);
  SdpTextKeyCounts counts(hooks);
  EXPECT_FALSE(counts.Ready());
  char* none[] = {nullptr};
  ASSERT_TRUE(counts.Build(none, 0));
  std::vector<int> model(20000, 0);
  size_t total = 0;
  unsigned seed = 1;
  for (int step = 0; step < 200000; ++step) {
    seed = seed * 1103515245u + 12345u;
    // Early on mostly adds of few keys, later adds and removes over many.
    const size_t range = step < 100000 ? 20000 : 3000;
    // The low bits of such a generator repeat after short periods, so the key is taken from bit 8
    // upward.
    const size_t k = (seed >> 8) % range;
    const uint64_t key = SdpTextKeyCounts::KeyOf(("k" + std::to_string(k)).c_str());
    // Remove is called only for a key the model still holds; a draw that would remove an absent
    // key adds it instead.
    if ((seed >> 24) % 3 == 0 && model[k] > 0) {
      counts.Remove(key);
      --model[k];
      --total;
    } else {
      ASSERT_TRUE(counts.Add(key));
      ++model[k];
      ++total;
    }
    if (step % 997 == 0) {
      ASSERT_EQ(total, counts.Total());
      for (size_t j = 0; j < model.size(); j += 37) {
        const uint64_t kj = SdpTextKeyCounts::KeyOf(("k" + std::to_string(j)).c_str());
        // Equality binds both ways: a key whose count fell back to zero must answer false again.
        ASSERT_EQ(model[j] > 0, counts.MayHold(kj)) << j;
      }
    }
  }
  counts.Drop();
  EXPECT_FALSE(counts.Ready());
  EXPECT_EQ(0u, counts.Total());
}

TEST(SdpTextKeyCounts, RefusedStorageDropsTheCounts) {
  std::vector<std::string> texts;
  for (int i = 0; i < 100; ++i)
    texts.push_back("t" + std::to_string(i));
  std::vector<char*> pointers;
  // The pointers are taken once texts is full, since its growth would move the strings.
  for (std::string& t : texts)
    pointers.push_back(&t[0]);
  pxtest::SweepAllocationFailures([&] {
    const px::SdpAllocHooks hooks = px::ResolveAllocHooks(&pxtest::CountingGetRc);
    SdpTextKeyCounts counts(hooks);
    if (!counts.Build(pointers.data(), 20)) {
      EXPECT_FALSE(counts.Ready());
      return;
    }
    // The first 20 texts enter through Build and the other 80 one by one, so a refusal can strike
    // in either phase.
    for (size_t i = 20; i < pointers.size(); ++i) {
      if (!counts.Add(SdpTextKeyCounts::KeyOf(pointers[i]))) {
        EXPECT_FALSE(counts.Ready()); // dropped whole, never half counted
        return;
      }
    }
    EXPECT_EQ(pointers.size(), counts.Total());
    EXPECT_TRUE(counts.MayHold(SdpTextKeyCounts::KeyOf("T99")));
    EXPECT_FALSE(counts.MayHold(SdpTextKeyCounts::KeyOf("t100")));
  });
}

} // namespace
