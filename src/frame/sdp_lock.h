// The object lock: a recursive mutex held by the document, each media section
// and the encoder. Boost.Thread's recursive_mutex, behind one alias so that it
// stays swappable; its thread_resource_error is the only exception that may
// leave the library (thrown by lock() when the system cannot make the object
// that waiting threads sleep on).
#pragma once

#include <boost/thread/recursive_mutex.hpp>

#include <mutex>

namespace px {

using SdpLock = boost::recursive_mutex;
using SdpLockGuard = std::lock_guard<SdpLock>;

} // namespace px
