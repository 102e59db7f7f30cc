// The object lock: a recursive mutex held by the document, each media section
// and the encoder. Boost.Thread's thread_resource_error is the only exception
// that may leave the library, thrown when the system cannot give the lock.
//
// Every parse makes a lock for its document and one for each media section,
// so making and destroying one is on the parse path. Boost's recursive_mutex
// builds its pthread mutex through an attribute object (four library calls
// per lock, and a destroy call); glibc's static initializer for a recursive
// mutex gives the same mutex with a few stores. Where that initializer is
// missing, Boost's mutex serves unchanged.
#pragma once

#include <mutex>

#if defined(__GLIBC__) || defined(__linux__)
#include <pthread.h>
#endif

#if defined(PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP)
#include <boost/thread/exceptions.hpp>
#include <boost/throw_exception.hpp>
#else
#include <boost/thread/recursive_mutex.hpp>
#endif

namespace px {

#if defined(PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP)

class SdpLock {
public:
  SdpLock() = default;
  ~SdpLock() { pthread_mutex_destroy(&m_mutex); }
  SdpLock(const SdpLock&) = delete;
  SdpLock& operator=(const SdpLock&) = delete;

  // Re-entry by the owning thread only raises the count; another thread
  // waits. A recursive mutex refuses only when its count would overflow,
  // which the library reports as Boost does a lock it cannot have.
  void lock() {
    const int error = pthread_mutex_lock(&m_mutex);
    if (error != 0) {
      boost::throw_exception(
          boost::thread_resource_error(error, "px_parser_sdp: the object lock failed"));
    }
  }
  bool try_lock() { return pthread_mutex_trylock(&m_mutex) == 0; }
  void unlock() { pthread_mutex_unlock(&m_mutex); }

private:
  pthread_mutex_t m_mutex = PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP;
};

// A lock that is not held keeps no resource of the system: an object whose
// other members own nothing either may be left to the storage that holds it
// without its destructor.
constexpr bool kSdpLockHoldsNothingWhenFree = true;

#else

using SdpLock = boost::recursive_mutex;

constexpr bool kSdpLockHoldsNothingWhenFree = false;

#endif

using SdpLockGuard = std::lock_guard<SdpLock>;

// How an object's queries read it. An object that can change after it was
// made (an encoder's document, a media encoder's section) is read under its
// lock, so that a change on another thread cannot tear what a query reads.
// One that nothing changes once made (a decoder's parsed document and its
// sections, until the next Parse or Release, which the host keeps apart from
// queries) is read without: a lock would only cost its atomic round trip on
// every query.
enum class SdpReads : unsigned char { kUnlocked, kLocked };

// The locked part of ReadWith, a call of its own. It takes its copy of f,
// a lambda that captures the query's arguments by value, so that the
// unlocked path keeps them in registers instead of laying them out for the
// call.
template <class F> [[gnu::noinline, gnu::cold]] auto ReadLocked(SdpLock& lock, F f) -> decltype(f()) {
  SdpLockGuard guard(lock);
  return f();
}

// f(), the body of a query, read as reads says: under lock, or without it.
// The locked read is never inlined, so that the unlocked one (a decoder's,
// what nearly every query is) saves and restores no registers for the lock
// and its unwinding: that halves the instructions of a query that reads a
// member or two.
template <class F> inline auto ReadWith(SdpLock& lock, SdpReads reads, F&& f) -> decltype(f()) {
  if (reads == SdpReads::kUnlocked) return f();
  return ReadLocked(lock, f);
}

} // namespace px
