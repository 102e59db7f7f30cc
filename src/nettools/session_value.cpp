// The source of o= session ids and versions.
//
// RFC 4566 suggests an NTP-format timestamp for both. The value is the
// current wall-clock time in NTP seconds (seconds since 1900-01-01), raised
// where needed so that every call in the process returns a larger value than
// the call before it: an encoder renews its session version on every change,
// and two changes within one second must still be told apart by a peer.
//
// The object argument is deliberately not used. The value travels in o=
// lines to peers, and anything derived from an object's address would tell
// them where the library's heap lies.
#include "nettools/px_net_tools.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <limits>

namespace px_net_tools {

namespace {
// Seconds from the NTP epoch (1900) to the Unix epoch (1970).
constexpr int64_t kNtpUnixOffset = 2208988800LL;

std::atomic<int64_t> g_lastSessionValue{0};

int64_t NtpSecondsNow() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const int64_t unixSeconds = std::chrono::duration_cast<std::chrono::seconds>(now).count();
  // A clock set before 1900 would give a negative value; the origin wants a
  // non-negative number.
  if (unixSeconds < -kNtpUnixOffset) return 0;
  if (unixSeconds > std::numeric_limits<int64_t>::max() - kNtpUnixOffset) {
    return std::numeric_limits<int64_t>::max();
  }
  return unixSeconds + kNtpUnixOffset;
}
} // namespace

int64_t GetSessionValue(const void* /*object*/) {
  const int64_t now = NtpSecondsNow();
  int64_t last = g_lastSessionValue.load(std::memory_order_relaxed);
  for (;;) {
    int64_t next = now;
    if (next <= last) {
      // At the top of the range the value can no longer rise; stay there
      // rather than wrap to a negative number.
      next = last == std::numeric_limits<int64_t>::max() ? last : last + 1;
    }
    if (g_lastSessionValue.compare_exchange_weak(last, next, std::memory_order_relaxed)) {
      return next;
    }
  }
}

} // namespace px_net_tools
