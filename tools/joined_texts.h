// Two lists compared as their items joined by blanks compare (a blank
// before an item once the text has begun, "none" for an empty text), without holding either list or
// text: the items are handed over while the two lists are walked side by side, and what is kept is
// the part of one text that the other has not reached yet, and the beginning of each, which is what
// a note shows. A description of a million a= lines is compared in the room of its longest line,
// not of two copies of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace pxtool {

class JoinedTexts {
public:
  // A note shows a text whole up to this many bytes, else its first 97
  // bytes and "...".
  static constexpr size_t kShown = 100;

  // The next item of side 0 or 1.
  void Add(int side, const std::string& item);
  // The side's list is complete.
  void End(int side);
  // After End of both sides: whether the two texts are the same.
  bool Same() const { return !m_differ && Pending() == 0; }
  // The side's text as a note shows it.
  std::string Shown(int side) const;

private:
  struct Side {
    uint64_t length = 0;
    std::string head; // the first kShown + 1 bytes
    bool ended = false;
  };
  void Append(int side, const char* text, size_t length);
  void Differ();
  size_t Pending() const { return m_pending.size() - m_pendingStart; }

  Side m_sides[2];
  // The bytes of side m_ahead from m_pendingStart on that the other side has
  // not matched yet; empty once the texts are known to differ.
  std::string m_pending;
  size_t m_pendingStart = 0;
  int m_ahead = 0;
  bool m_differ = false;
};

} // namespace pxtool
