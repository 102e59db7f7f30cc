#include "joined_texts.h"

#include <algorithm>

namespace pxtool {

// A blank goes before an item once the text has begun (empty items before
// it give none), and an empty text reads "none".
void JoinedTexts::Add(int side, const std::string& item) {
  if (m_sides[side].length > 0) Append(side, " ", 1);
  Append(side, item.data(), item.size());
}

void JoinedTexts::End(int side) {
  if (m_sides[side].length == 0) Append(side, "none", 4);
  m_sides[side].ended = true;
  // The other side has written more than this one ever will.
  if (Pending() > 0 && m_ahead != side) Differ();
}

std::string JoinedTexts::Shown(int side) const {
  const Side& s = m_sides[side];
  return s.length <= kShown ? s.head : s.head.substr(0, kShown - 3) + "...";
}

void JoinedTexts::Differ() {
  m_differ = true;
  m_pending.clear();
  m_pendingStart = 0;
}

void JoinedTexts::Append(int side, const char* text, size_t length) {
  Side& me = m_sides[side];
  me.length += length;
  if (me.head.size() <= kShown) me.head.append(text, std::min(length, kShown + 1 - me.head.size()));
  if (m_differ || length == 0) return;
  if (Pending() > 0 && m_ahead != side) {
    // The other side is ahead: these bytes must be the ones it wrote.
    const size_t k = std::min(length, Pending());
    if (m_pending.compare(m_pendingStart, k, text, k) != 0) return Differ();
    m_pendingStart += k;
    text += k;
    length -= k;
    if (length == 0) return;
  }
  // This side is ahead (or level): the other must write these bytes next,
  // which it cannot once its list is complete.
  if (m_sides[1 - side].ended) return Differ();
  if (Pending() == 0) {
    m_pending.clear();
    m_pendingStart = 0;
  } else if (m_pendingStart > m_pending.size() / 2) {
    m_pending.erase(0, m_pendingStart);
    m_pendingStart = 0;
  }
  m_pending.append(text, length);
  m_ahead = side;
}

} // namespace pxtool
