#include "scan/text_util.h"

#include <limits>

namespace px {

bool EqualsNoCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    if (AsciiLower(*a) != AsciiLower(*b)) return false;
    if (*a == '\0') return true;
  }
}

namespace {
// The digits from p on, added to value (the magnitude read so far) and
// clamped at cap. A digit overflows when value * 10 + digit would pass the
// cap, which is told by the cap's own tenth and last digit instead of a
// division per digit.
uint64_t AccumulateClamped(uint64_t value, const char* p, size_t n, uint64_t cap) {
  const uint64_t capTenth = cap / 10;
  const uint64_t capLast = cap % 10;
  for (size_t i = 0; i < n && IsAsciiDigit(p[i]); ++i) {
    const uint64_t digit = static_cast<uint64_t>(p[i] - '0');
    if (value > capTenth || (value == capTenth && digit > capLast)) {
      // The rest of the digits change nothing.
      return cap;
    }
    value = value * 10 + digit;
  }
  return value;
}

// Shared body of the decimal conversions: magnitude accumulated in unsigned
// 64 bits and clamped to [-(kLimit+1), kLimit].
template <uint64_t kLimit> int64_t ParseClamped(const char* p, size_t n) {
  size_t i = 0;
  while (i < n && IsCSpace(p[i]))
    ++i;
  bool negative = false;
  if (i < n && (p[i] == '+' || p[i] == '-')) {
    negative = p[i] == '-';
    ++i;
  }
  const uint64_t value = AccumulateClamped(0, p + i, n - i, negative ? kLimit + 1 : kLimit);
  if (negative) {
    // -(kLimit+1) is representable; negate in unsigned arithmetic.
    return static_cast<int64_t>(~value + 1);
  }
  return static_cast<int64_t>(value);
}

constexpr uint64_t kLimit64 = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
constexpr uint64_t kLimit32 = static_cast<uint64_t>(std::numeric_limits<int32_t>::max());
} // namespace

int64_t ParseDecimal64General(const char* p, size_t n) { return ParseClamped<kLimit64>(p, n); }

int32_t ParseDecimal32General(const char* p, size_t n) {
  return static_cast<int32_t>(ParseClamped<kLimit32>(p, n));
}

int64_t ParseDecimal64Tail(uint64_t value, const char* p, size_t n) {
  return static_cast<int64_t>(AccumulateClamped(value, p, n, kLimit64));
}

int32_t ParseDecimal32Tail(uint64_t value, const char* p, size_t n) {
  return static_cast<int32_t>(AccumulateClamped(value, p, n, kLimit32));
}

char* CopyText(const SdpAllocHooks& hooks, const char* p, size_t n) {
  if (n == std::numeric_limits<size_t>::max()) return nullptr;
  char* copy = static_cast<char*>(hooks.Alloc(n + 1));
  if (!copy) return nullptr;
  if (n) std::memcpy(copy, p, n);
  copy[n] = '\0';
  return copy;
}

bool IsAcceptableHostText(const char* text, int32_t len) {
  if (!text || len < 0) return false;
  for (int32_t i = 0; i < len; ++i) {
    const char c = text[i];
    if (c == '\0' || c == '\r' || c == '\n') return false;
  }
  return true;
}

namespace {
bool HasNoneOf(const char* text, int32_t len, char a, char b) {
  for (int32_t i = 0; i < len; ++i) {
    if (text[i] == a || text[i] == b) return false;
  }
  return true;
}
} // namespace

bool IsAcceptableHostToken(const char* text, int32_t len) {
  return IsAcceptableHostText(text, len) && HasNoneOf(text, len, ' ', '\t');
}

bool IsAcceptableHostName(const char* text, int32_t len) {
  return IsAcceptableHostText(text, len) && HasNoneOf(text, len, ':', '=');
}

char* CopyHostText(const SdpAllocHooks& hooks, const char* text, int32_t len) {
  if (!IsAcceptableHostText(text, len)) return nullptr;
  const size_t n = static_cast<size_t>(len);
  char* copy = static_cast<char*>(hooks.Alloc(n + 1));
  if (!copy) return nullptr;
  if (n) std::memcpy(copy, text, n);
  copy[n] = '\0';
  return copy;
}

} // namespace px
