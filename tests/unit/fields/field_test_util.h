// Helpers for the field tests: texts in exactly sized heap blocks, a sweep
// over every prefix of a good line, and the allocation-failure sweep of a
// field factory.
#pragma once

#include "frame/alloc_hooks.h"
#include "frame/sdp_arena.h"
#include "support/alloc_host.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace fieldtest {

// A parse text in a heap block of exactly its length (no terminator after it),
// so that any read past the counted end is caught by valgrind or ASan; the
// cursor starts at its first byte.
class Text {
public:
  explicit Text(const std::string& s, size_t counted = std::string::npos)
      : m_size(s.size()), m_buf(new char[s.size() ? s.size() : 1]) {
    if (!s.empty()) std::memcpy(m_buf.get(), s.data(), s.size());
    pos = m_buf.get();
    left = static_cast<uint32_t>(counted < s.size() ? counted : s.size());
  }
  char* Begin() const { return m_buf.get(); }
  uint32_t Consumed() const { return static_cast<uint32_t>(pos - m_buf.get()); }
  // pos + left still marks the counted end.
  bool EndKept(uint32_t counted) const { return pos + left == m_buf.get() + counted; }

  char* pos;
  uint32_t left;

private:
  size_t m_size;
  std::unique_ptr<char[]> m_buf;
};

inline std::string Str(const char* s) { return s ? std::string("\"") + s + "\"" : "null"; }

// Every prefix of line, once alone and once followed by the rest of the line
// beyond the counted end, gives the same defined result: 1 with the cursor
// inside the prefix, or a failure with the cursor untouched. Summary renders
// the parsed values so that a read past the count shows as a difference.
template <class T, class Summary> void SweepPrefixes(const std::string& line, Summary summary) {
  for (size_t len = 0; len <= line.size(); ++len) {
    SCOPED_TRACE("prefix length " + std::to_string(len));
    Text alone(line.substr(0, len));
    Text followed(line, len);
    T a(nullptr);
    T b(nullptr);
    const int32_t rcA = a.Parse(&alone.pos, &alone.left);
    const int32_t rcB = b.Parse(&followed.pos, &followed.left);
    EXPECT_TRUE(rcA == 1 || rcA == 0 || rcA == -1) << rcA;
    EXPECT_EQ(rcA, rcB);
    EXPECT_EQ(alone.Consumed(), followed.Consumed());
    EXPECT_TRUE(alone.EndKept(static_cast<uint32_t>(len)));
    if (rcA != 1) {
      EXPECT_EQ(0u, alone.Consumed());
    } else {
      EXPECT_EQ(summary(a), summary(b));
    }
  }
}

// The factory that a document's parse uses, in an arena (once with room in
// its block and once with the block full), reads text as Parse did: rc 1
// gives a field whose summary is parsed and a cursor moved by consumed, any
// other rc no field and the cursor untouched.
template <class T, class Summary>
void ExpectArenaFactoryAgrees(const std::string& text, int32_t rc, uint32_t consumed,
                              const std::string& parsed, Summary summary) {
  const px::SdpAllocHooks hooks = px::ResolveAllocHooks(nullptr);
  for (const bool full : {false, true}) {
    SCOPED_TRACE(full ? "block full" : "room in the block");
    px::SdpArena arena(hooks);
    ASSERT_NE(nullptr, arena.Allocate(16)); // the field does not open the block
    while (full && arena.AllocateFromCurrentBlock(16)) {
    }
    Text t(text);
    T* field = T::Create(hooks, &t.pos, &t.left, &arena);
    ASSERT_EQ(rc == 1, field != nullptr);
    EXPECT_EQ(rc == 1 ? consumed : 0u, t.Consumed());
    EXPECT_TRUE(t.EndKept(static_cast<uint32_t>(text.size())));
    if (field) {
      EXPECT_EQ(parsed, summary(*field));
      px::DestroyObject(field);
    }
  }
}

// Runs the factory on text with every allocation failing in turn: no leak,
// and a refused field leaves the cursor where it was.
template <class T> void SweepFactory(const std::string& text) {
  const uint64_t total = pxtest::SweepAllocationFailures([&] {
    Text t(text);
    T* field = T::Create(pxtest::CountingGetRc, &t.pos, &t.left);
    if (field) {
      EXPECT_NE(0u, t.Consumed());
      px::DestroyObject(field);
    } else {
      EXPECT_EQ(0u, t.Consumed());
      EXPECT_EQ(text.size(), t.left);
    }
  });
  EXPECT_GT(total, 0u);
}

} // namespace fieldtest
