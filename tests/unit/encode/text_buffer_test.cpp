// The encoder's output buffer: the first block and its reuse, growth past
// the block, and the failures that leave the text as it was.
#include "encode/text_buffer.h"
#include "support/alloc_host.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace {

px::SdpAllocHooks HostHooks() { return px::ResolveAllocHooks(pxtest::CountingGetRc); }

TEST(TextBuffer, FirstBlockAndReuse) {
  pxtest::ResetAllocHost();
  {
    CSdpTextBuffer buffer(HostHooks());
    EXPECT_EQ(nullptr, buffer.Text());
    ASSERT_TRUE(buffer.Begin(0));
    EXPECT_EQ(131072u, buffer.Capacity());
    EXPECT_STREQ("", buffer.Text());
    ASSERT_TRUE(buffer.Append("v=0\r\n"));
    const char* block = buffer.Text();

    // A block is kept while the previous text stayed below 65535 bytes, and
    // the new text starts from its beginning.
    ASSERT_TRUE(buffer.Begin(65534));
    EXPECT_EQ(block, buffer.Text());
    EXPECT_STREQ("", buffer.Text());
    EXPECT_EQ(1u, pxtest::Allocations());

    ASSERT_TRUE(buffer.Begin(65535));
    EXPECT_EQ(2u * 65535 + 131072, buffer.Capacity());
    EXPECT_EQ(2u, pxtest::Allocations());
    EXPECT_EQ(1, pxtest::LiveBlocks());
  }
  EXPECT_EQ(0, pxtest::LiveBlocks());
}

TEST(TextBuffer, GrowsToTwiceOrToWhatIsNeeded) {
  CSdpTextBuffer buffer(HostHooks());
  ASSERT_TRUE(buffer.Begin(0));
  const std::string fill(131071, 'a'); // with the terminator: exactly the block
  ASSERT_TRUE(buffer.Append(fill.data(), fill.size()));
  EXPECT_EQ(131072u, buffer.Capacity());
  ASSERT_TRUE(buffer.Append("b", 1));
  EXPECT_EQ(262144u, buffer.Capacity());
  const std::string big(1000000, 'c');
  ASSERT_TRUE(buffer.Append(big.data(), big.size()));
  EXPECT_EQ(131072u + 1000000 + 1, buffer.Capacity());
  EXPECT_EQ(fill + "b" + big, std::string(buffer.Text(), buffer.Length()));
  EXPECT_EQ('\0', buffer.Text()[buffer.Length()]);
}

TEST(TextBuffer, NumbersAsDecimalText) {
  CSdpTextBuffer buffer(HostHooks());
  ASSERT_TRUE(buffer.Begin(0));
  const int64_t values[] = {0, -1, 42, std::numeric_limits<int64_t>::min(),
                            std::numeric_limits<int64_t>::max()};
  for (int64_t v : values) {
    buffer.AppendDecimal(v);
    buffer.Append(" ");
  }
  EXPECT_STREQ("0 -1 42 -9223372036854775808 9223372036854775807 ", buffer.Text());
}

TEST(TextBuffer, FailuresKeepTheTextAndStick) {
  pxtest::ResetAllocHost();
  {
    CSdpTextBuffer buffer(HostHooks());
    ASSERT_TRUE(buffer.Begin(0));
    ASSERT_TRUE(buffer.Append("keep"));
    // A text that would reach UINT32_MAX bytes is refused before anything is
    // read from the piece.
    EXPECT_FALSE(buffer.Append("x", std::numeric_limits<uint32_t>::max()));
    EXPECT_TRUE(buffer.Failed());
    EXPECT_FALSE(buffer.Append("more"));
    EXPECT_STREQ("keep", buffer.Text());

    // A block that cannot grow: the text stays whole.
    ASSERT_TRUE(buffer.Begin(0));
    ASSERT_TRUE(buffer.Append("keep"));
    pxtest::ResetAllocHost(1);
    const std::string big(200000, 'x');
    EXPECT_FALSE(buffer.Append(big.data(), big.size()));
    EXPECT_TRUE(buffer.Failed());
    EXPECT_STREQ("keep", buffer.Text());
    EXPECT_EQ(1u, pxtest::FailedAllocations());
  }
  pxtest::ResetAllocHost(1);
  CSdpTextBuffer buffer(HostHooks());
  EXPECT_FALSE(buffer.Begin(0)); // no first block
  EXPECT_FALSE(buffer.Append("x"));
  EXPECT_EQ(nullptr, buffer.Text());
}

} // namespace
