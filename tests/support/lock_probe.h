// Whether queries wait for an object's lock: each query runs while another
// thread holds the lock. Header-only, for the unit tests of the object
// frames (the lock is internal).
#pragma once

#include "frame/sdp_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace pxtest {

using Queries = std::vector<std::function<void()>>;

// Every query waits: none finishes while this thread holds the lock.
inline void ExpectEveryQueryWaitsForLock(px::SdpLock& lock, const Queries& queries) {
  for (size_t i = 0; i < queries.size(); ++i) {
    SCOPED_TRACE("query " + std::to_string(i + 1));
    std::atomic<bool> done{false};
    lock.lock();
    std::thread other([&] {
      queries[i]();
      done = true;
    });
    // While this thread holds the lock the query cannot have finished.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(done.load());
    lock.unlock();
    other.join();
    EXPECT_TRUE(done.load());
  }
}

// No query waits: all of them finish while another thread holds the lock.
inline void ExpectNoQueryWaitsForLock(px::SdpLock& lock, const Queries& queries) {
  std::mutex gate;
  std::condition_variable changed;
  bool held = false, done = false, doneWhileHeld = false;
  std::thread holder([&] {
    lock.lock();
    std::unique_lock<std::mutex> g(gate);
    held = true;
    changed.notify_all();
    // A query that waited for the lock would wait for ever; the holder lets
    // go after a while so that such a fault fails the test instead.
    changed.wait_for(g, std::chrono::seconds(10), [&] { return done; });
    doneWhileHeld = done;
    lock.unlock();
  });
  {
    std::unique_lock<std::mutex> g(gate);
    changed.wait(g, [&] { return held; });
  }
  for (const auto& query : queries)
    query();
  {
    std::lock_guard<std::mutex> g(gate);
    done = true;
  }
  changed.notify_all();
  holder.join();
  EXPECT_TRUE(doneWhileHeld);
}

} // namespace pxtest
