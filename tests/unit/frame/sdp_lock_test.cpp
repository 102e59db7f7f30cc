#include "frame/sdp_lock.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// What another thread finds when it tries the lock once.
bool OtherThreadGetsIt(px::SdpLock& lock) {
  bool got = false;
  std::thread other([&] {
    got = lock.try_lock();
    if (got) lock.unlock();
  });
  other.join();
  return got;
}

} // namespace

// The owner re-enters without blocking; another thread gets the lock only
// once the outermost holder has left.
TEST(SdpLock, OwnerReentersAndOthersWaitForTheLastUnlock) {
  px::SdpLock lock;
  EXPECT_TRUE(OtherThreadGetsIt(lock));
  lock.lock();
  lock.lock();
  {
    px::SdpLockGuard inner(lock);
    EXPECT_FALSE(OtherThreadGetsIt(lock));
  }
  lock.unlock();
  EXPECT_FALSE(OtherThreadGetsIt(lock));
  lock.unlock();
  EXPECT_TRUE(OtherThreadGetsIt(lock));
}

// Many locks made and dropped in a row need no set-up of their own: each
// starts free and recursive.
TEST(SdpLock, EveryNewLockStartsFreeAndRecursive) {
  for (int i = 0; i < 3; ++i) {
    px::SdpLock lock;
    ASSERT_TRUE(lock.try_lock());
    ASSERT_TRUE(lock.try_lock());
    EXPECT_FALSE(OtherThreadGetsIt(lock));
    lock.unlock();
    lock.unlock();
  }
}
