// The source of o= session values: NTP seconds, strictly increasing within
// the process (also across threads), and not taken from the object.
#include "nettools/px_net_tools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

int64_t NtpSecondsNow() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::seconds>(now).count() + 2208988800LL;
}

TEST(SessionValue, NtpSecondsStrictlyIncreasing) {
  const int64_t before = NtpSecondsNow();
  int object = 0;
  int64_t last = px_net_tools::GetSessionValue(&object);
  EXPECT_GE(last, before);
  for (int i = 0; i < 1000; ++i) {
    const int64_t next = px_net_tools::GetSessionValue(&object);
    EXPECT_GT(next, last);
    last = next;
  }
  // A thousand calls have run the value ahead of the clock, so the next ones
  // go up by exactly one - whatever object they are asked for: the address
  // plays no part.
  int other = 0;
  EXPECT_EQ(last + 1, px_net_tools::GetSessionValue(&other));
  EXPECT_EQ(last + 2, px_net_tools::GetSessionValue(nullptr));
}

TEST(SessionValue, NoTwoCallsAlikeAcrossThreads) {
  constexpr int kThreads = 4;
  constexpr int kCalls = 2000;
  std::vector<std::vector<int64_t>> seen(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&seen, t] {
      for (int i = 0; i < kCalls; ++i)
        seen[t].push_back(px_net_tools::GetSessionValue(&seen));
    });
  }
  for (auto& th : threads)
    th.join();
  std::vector<int64_t> all;
  for (const auto& s : seen) {
    EXPECT_TRUE(std::is_sorted(s.begin(), s.end()));
    all.insert(all.end(), s.begin(), s.end());
  }
  std::sort(all.begin(), all.end());
  EXPECT_EQ(all.end(), std::adjacent_find(all.begin(), all.end()));
  EXPECT_GE(all.front(), 0);
}

} // namespace
