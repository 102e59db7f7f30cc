// A host text that holds a CR or an LF, or a NUL within its length, would add
// lines to the written description (or cut one short): every text setter
// refuses it whole, and the encoder then writes and answers exactly what it
// did before (the session version aside, which a refused change still
// renews). The same rows with a clean text do change the written text, so a
// setter that ignored its text would be caught too.
#include "api/encoder_setter_calls.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Plexwood::NetworkStreaming::ISdpMediaInfoEncoder;

// The clean text with a line end or a NUL inside, the whole given as its
// length.
std::vector<std::string> Injected(const std::string& clean) {
  return {clean + "\r\na=evil:1", clean + "\na=evil:1", clean + "\r", "\n" + clean,
          clean + std::string(1, '\0') + "a=evil:1"};
}

TEST(EncoderInjection, EverySetterRefusesLineEndsAndNuls) {
  for (const pxtest::BaseDescription& base : pxtest::BaseDescriptions()) {
    SCOPED_TRACE(base.what);
    for (const pxtest::SetterRow& row : pxtest::TextSetterRows()) {
      SCOPED_TRACE(row.what);
      {
        pxtest::EncoderPtr e = pxtest::MakeEncoder();
        ISdpMediaInfoEncoder* m = base.build(*e);
        ASSERT_NE(nullptr, m);
        const std::string before = pxtest::EncoderState(*e, -1, nullptr);
        const std::string clean = row.clean;
        row.call(*e, *m, clean.c_str(), static_cast<int32_t>(clean.size()));
        EXPECT_NE(before, pxtest::EncoderState(*e, -1, nullptr))
            << "the clean text changed nothing";
      }
      for (const std::string& text : Injected(row.clean)) {
        SCOPED_TRACE(::testing::PrintToString(text));
        pxtest::EncoderPtr e = pxtest::MakeEncoder();
        ISdpMediaInfoEncoder* m = base.build(*e);
        ASSERT_NE(nullptr, m);
        const std::string before = pxtest::EncoderState(*e, -1, nullptr);
        const int64_t version = e->Encode()->GetOriginSessionVersion();
        row.call(*e, *m, text.c_str(), static_cast<int32_t>(text.size()));
        const std::string after = pxtest::EncoderState(*e, version, nullptr);
        EXPECT_EQ(before, after);
        EXPECT_EQ(std::string::npos, after.find("evil"));
      }
    }
  }
}

// A text written as one token of its line, or as a name that a ':' ends,
// would read back as other fields when it holds a blank (the token) or a ':'
// or '=' (the name): those setters refuse it too, and change nothing.
TEST(EncoderInjection, TokensAndNamesThatWouldSplitAreRefused) {
  const struct {
    const char* row;
    const char* text;
  } cases[] = {
      {"SetOriginAddress", "192.0.2.9 x"},        {"SetOriginAddress", "192.0.2.9\tx"},
      {"SetConnectionAddress", "10.9.9.9 x"},     {"media SetConnectionAddress", "10.9.9.9 x"},
      {"media SetProtocolText", "RTP/AVP 0 8"},   {"media SetProtocolText", "RTP/AVP\t0"},
      {"AddAttribute name", "rtpmap:97 x"},       {"AddAttribute name", "a=b"},
      {"media AddAttribute name", "rtpmap:97 x"}, {"media AddAttribute name", "fmtp=96"},
      {"AddBandwidth type name", "AS:5"},         {"SetBandwidthType", "AS:5"},
      {"media AddBandwidth type name", "X-A:5"},  {"media SetBandwidthType", "AS=5"},
  };
  const std::vector<pxtest::SetterRow> rows = pxtest::TextSetterRows();
  for (const pxtest::BaseDescription& base : pxtest::BaseDescriptions()) {
    SCOPED_TRACE(base.what);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.row) + " " + c.text);
      const pxtest::SetterRow* row = nullptr;
      for (const pxtest::SetterRow& r : rows) {
        if (std::string(r.what) == c.row) row = &r;
      }
      ASSERT_NE(nullptr, row);
      pxtest::EncoderPtr e = pxtest::MakeEncoder();
      ISdpMediaInfoEncoder* m = base.build(*e);
      ASSERT_NE(nullptr, m);
      const std::string before = pxtest::EncoderState(*e, -1, nullptr);
      const int64_t version = e->Encode()->GetOriginSessionVersion();
      row->call(*e, *m, c.text, static_cast<int32_t>(std::string(c.text).size()));
      EXPECT_EQ(before, pxtest::EncoderState(*e, version, nullptr));
    }
  }
}

// Only the bytes within the length count: a line end after them is not part
// of the text, and the text up to the length is taken.
TEST(EncoderInjection, BytesAfterTheLengthDoNotCount) {
  pxtest::EncoderPtr e = pxtest::MakeEncoder();
  e->SetOriginAddress("192.0.2.1", 9);
  e->SetSessionName("Talk\r\na=evil", 4);
  ISdpMediaInfoEncoder* m = e->AddMedia();
  ASSERT_NE(nullptr, m);
  m->AddAttribute("rtpmap", "96 H264/90000\r\na=evil", 6, 13);
  m->SetInformation("Cam\n", 3);
  const std::string text = pxtest::EncodeText(*e);
  for (const char* line : {"\r\ns=Talk\r\n", "\r\ni=Cam\r\n", "\r\na=rtpmap:96 H264/90000\r\n"})
    EXPECT_NE(std::string::npos, text.find(line)) << line << " in " << text;
  EXPECT_EQ(std::string::npos, text.find("evil"));
}

} // namespace
