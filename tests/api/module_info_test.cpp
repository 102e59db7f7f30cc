// The module-information query, reached through GetSdpGetAPIExt(1).
#include <px_parser_sdp.h>

#include <gtest/gtest.h>

#include <cstring>

namespace {

using Plexwood::NetworkStreaming::SdpQueryModuleInfoFn;

// The cast alone gives the pointer its signature, so the compiler cannot notice when
// SdpQueryModuleInfoFn and the function behind id 1 drift apart.
SdpQueryModuleInfoFn Query() { return reinterpret_cast<SdpQueryModuleInfoFn>(GetSdpGetAPIExt(1)); }

TEST(ModuleInfo, OnlyIdOneHasTheQuery) {
  EXPECT_NE(nullptr, GetSdpGetAPIExt(1));
  for (int32_t id : {0, 2, -1, 0x7FFFFFFF})
    EXPECT_EQ(nullptr, GetSdpGetAPIExt(id)) << id;
}

TEST(ModuleInfo, Answers) {
  SdpQueryModuleInfoFn query = Query();
  ASSERT_NE(nullptr, query);

  int32_t one = 0;
  EXPECT_EQ(0, query(3, &one));
  EXPECT_EQ(1, one);

  // Texts come without a terminator: the rest of a zeroed buffer stays zero.
  const struct {
    int32_t type;
    const char* text;
  } texts[] = {{4, "10.5.18.4185"}, {5, "PXPLATFORM_X64"}};
  for (const auto& t : texts) {
    SCOPED_TRACE(t.type);
    char buffer[20];
    std::memset(buffer, 0x55, sizeof buffer);
    // Sixteen zero bytes followed by four of 0x55 as a guard. The first text has 12 characters, so
    // bytes 12 to 15 must still be zero and byte 16 still 0x55.
    std::memset(buffer, 0, 16);
    EXPECT_EQ(0, query(t.type, buffer));
    const size_t n = std::strlen(t.text);
    EXPECT_EQ(0, std::memcmp(t.text, buffer, n));
    for (size_t i = n; i < 16; ++i)
      EXPECT_EQ('\0', buffer[i]) << i;
    EXPECT_EQ(0x55, buffer[16]); // nothing written past the text
  }

  for (int32_t type : {0, 1, 2, 6, -1}) {
    char buffer[16] = {0};
    EXPECT_EQ(1, query(type, buffer)) << type;
    EXPECT_EQ(0, buffer[0]);
  }
  // These types answer 0 above when given a buffer, so the 1 here comes from the null pointer and
  // not from the type.
  for (int32_t type : {3, 4, 5})
    EXPECT_EQ(1, query(type, nullptr)) << type;
}

} // namespace
