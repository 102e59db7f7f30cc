// px::TextPiece: a run of bytes that the text buffer appends, the ways of
// making one (a literal, a NUL-terminated text) and the copy that moves it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace px {

// A run of bytes to append: text need not be NUL-terminated, and may be any
// valid pointer when length is 0.
struct TextPiece {
  const char* text;
  size_t length;
};

// Copies n bytes between blocks that do not overlap.
inline void CopyBytes(char* out, const char* in, size_t n) { std::memcpy(out, in, n); }

// A string literal without its terminator.
template <size_t N> constexpr TextPiece Literal(const char (&text)[N]) { return {text, N - 1}; }

// A NUL-terminated text, or nothing for null.
inline TextPiece Text(const char* text) {
  return text ? TextPiece{text, std::strlen(text)} : TextPiece{"", 0};
}

} // namespace px
