// The checksum every engine's "read every value" pass folds its answers
// into: a number is mixed in as it is, a text by its length and first byte,
// so that the compiler can drop no read and every engine pays the same for
// the values it hands out.
#pragma once

#include <cstdint>
#include <cstring>

namespace pxbench {

inline uint64_t Mix(uint64_t h, uint64_t v) { return (h ^ v) * 1099511628211ull; }

inline uint64_t MixText(uint64_t h, const char* s) {
  return s ? Mix(h, std::strlen(s) + static_cast<unsigned char>(s[0])) : Mix(h, 7);
}

constexpr uint64_t kMixSeed = 14695981039346656037ull;

} // namespace pxbench
