// Diagnostics through the interfaces: why a text was rejected and which lines
// were skipped, as a decoder and an encoder answer them, and the mode switch.
#include "api/decoder_test_util.h"
#include "support/alloc_host.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Plexwood::NetworkStreaming::ISdpDecoder;
using Plexwood::NetworkStreaming::ISdpEncoder;

struct Item {
  uint32_t line;
  char type;
  std::string reason; // a prefix of the reason
};

// What one object answers after a Parse.
struct Answers {
  bool accepted = false;
  // Kept apart from the reason because Collect stores a null reason as "".
  bool hasRejection = false;
  Item rejection{0, '\0', ""};
  std::vector<Item> warnings;
};

// A template because decoder and encoder offer the same queries without a shared base being needed
// here. The caller passes in what Parse returned.
template <class Object> Answers Collect(Object& o, bool accepted) {
  Answers a;
  a.accepted = accepted;
  // Values no case expects: an accepted text must read back as 0 and '\0', which shows that
  // GetRejection writes its outputs even when it returns null.
  uint32_t line = 99;
  char type = '?';
  const char* reason = o.GetRejection(&line, &type);
  a.hasRejection = reason != nullptr;
  a.rejection = {line, type, reason ? reason : ""};
  for (uint32_t i = 0; i < o.GetWarningCount(); ++i) {
    const char* w = o.GetWarningAt(i, &line, &type);
    // EXPECT rather than ASSERT, since ASSERT cannot return from a function with a result; a null
    // is then stored as "".
    EXPECT_NE(w, nullptr);
    a.warnings.push_back({line, type, w ? w : ""});
  }
  // The index equal to the count is already out of range.
  EXPECT_EQ(o.GetWarningAt(o.GetWarningCount(), &line, &type), nullptr);
  return a;
}

void ExpectItem(const Item& got, const Item& want) {
  EXPECT_EQ(got.line, want.line);
  EXPECT_EQ(got.type, want.type);
  // rfind from position 0 can only match at the start, so this is a prefix test: "c=:" accepts any
  // reason that begins with it.
  EXPECT_EQ(got.reason.rfind(want.reason, 0), 0u) << got.reason << " / " << want.reason;
}

// Releases the encoder at the end of the scope, also when a failed ASSERT leaves the test early.
struct EncoderPtr {
  ISdpEncoder* e;
  ~EncoderPtr() { e->Release(); }
};

struct Case {
  // Measured with strlen, so a case cannot contain a NUL.
  const char* text;
  bool accepted;
  Item rejection; // reason "" when accepted
  std::vector<Item> warnings;
};

const Case kCases[] = {
    {"v=0\r\ns=x\r\nx=1\r\nt=0 0\r\n\r\n", true, {}, {{3, 'x', "unknown line type"}}},
    {"v=0\r\nc=IN\r\n", false, {2, 'c', "c=:"}, {}},
    {"V=0\n  C=\n", false, {2, 'c', "c=:"}, {}},
    {"v=0\nm=video 0 RTP/AVP 0\nS=x\nq\nc=\n",
     false,
     {5, 'c', "c=:"},
     {{3, 's', "s=: in a media section"}, {4, 'q', "unknown line type"}}},
    {"v=0\ns=x\nr=1 2 3\n", true, {}, {{3, 'r', "r=: not after a t= line"}}},
    {"hello\n\r\n", false, {0, '\0', "no line of a known type"}, {{1, 'h', "unknown line type"}}},
    {"", false, {0, '\0', "no text"}, {}},
};

TEST(Diagnostics, DecoderAndEncoderGiveTheSameAnswersForTheSameText) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    pxtest::DecoderPtr d = pxtest::MakeDecoder();
    ASSERT_NE(d, nullptr);
    const uint32_t length = static_cast<uint32_t>(std::strlen(c.text));
    const Answers fromDecoder = Collect(*d, d->Parse(c.text, length));

    EncoderPtr e{GetSdpEncoderInterface(nullptr)};
    ASSERT_NE(e.e, nullptr);
    e.e->SetOriginAddress("192.0.2.1", 9);
    // The encoder's decoder side; the test releases only the encoder.
    ISdpDecoder* side = e.e->Encode();
    ASSERT_NE(side, nullptr);
    const bool encoderAccepted = side->Parse(c.text, length);
    const Answers fromEncoder = Collect(*e.e, encoderAccepted);
    // One parse, asked through both interfaces, hence the same accepted flag.
    const Answers fromSide = Collect(*side, encoderAccepted);

    for (const Answers* a : {&fromDecoder, &fromEncoder, &fromSide}) {
      EXPECT_EQ(a->accepted, c.accepted);
      EXPECT_EQ(a->hasRejection, !c.accepted);
      if (c.accepted) {
        EXPECT_EQ(a->rejection.line, 0u);
        EXPECT_EQ(a->rejection.type, '\0');
      } else {
        ExpectItem(a->rejection, c.rejection);
      }
      // ASSERT, because the loop below indexes both lists by the expected size.
      ASSERT_EQ(a->warnings.size(), c.warnings.size());
      for (size_t i = 0; i < c.warnings.size(); ++i)
        ExpectItem(a->warnings[i], c.warnings[i]);
    }
  }
}

TEST(Diagnostics, TheRecordLastsUntilTheNextParse) {
  pxtest::DecoderPtr d = pxtest::MakeDecoder();
  EXPECT_EQ(d->GetRejection(nullptr, nullptr), nullptr); // no Parse yet
  EXPECT_EQ(d->GetWarningCount(), 0u);
  EXPECT_FALSE(d->IsTolerant());
  EXPECT_FALSE(pxtest::ParseText(*d, "v=0\nx=1\nk=\n"));
  EXPECT_FALSE(d->IsParsed());
  uint32_t line = 0;
  EXPECT_NE(d->GetRejection(&line, nullptr), nullptr); // kept without a document
  EXPECT_EQ(line, 3u);
  EXPECT_EQ(d->GetWarningCount(), 1u); // the warning before the rejection
  // A null text counts as a parse too: it replaces the old rejection and clears the old warning.
  EXPECT_FALSE(d->Parse(nullptr, 10));
  EXPECT_STREQ(d->GetRejection(&line, nullptr), "no text");
  EXPECT_EQ(line, 0u);
  EXPECT_EQ(d->GetWarningCount(), 0u);
  ASSERT_TRUE(pxtest::ParseText(*d, "v=0\ns=x\n"));
  EXPECT_EQ(d->GetRejection(&line, nullptr), nullptr);
  EXPECT_EQ(d->GetWarningCount(), 0u);
}

TEST(Diagnostics, TheModeIsStrictUntilSetAndKeptAcrossParses) {
  pxtest::DecoderPtr d = pxtest::MakeDecoder();
  EncoderPtr e{GetSdpEncoderInterface(nullptr)};
  EXPECT_FALSE(e.e->IsTolerant());
  d->SetTolerant(true);
  e.e->SetTolerant(true);
  EXPECT_TRUE(d->IsTolerant());
  EXPECT_TRUE(e.e->IsTolerant());
  e.e->SetOriginAddress("192.0.2.1", 9);
  ISdpDecoder* side = e.e->Encode();
  ASSERT_NE(side, nullptr);
  EXPECT_TRUE(side->IsTolerant()); // one object, one switch
  // A clean text reads the same in either mode, without warnings.
  const std::string clean =
      pxtest::ReadFixture("corpus/rtsp/gortsplib-avoip-live555-h265-server-aac.sdp");
  // ReadFixture returns an empty string when the file cannot be opened, so this catches a missing
  // fixture.
  ASSERT_FALSE(clean.empty());
  pxtest::DecoderPtr strict = pxtest::MakeDecoder();
  ASSERT_TRUE(pxtest::ParseText(*strict, clean));
  for (ISdpDecoder* o : {d.get(), side}) {
    ASSERT_TRUE(pxtest::ParseText(*o, clean));
    EXPECT_EQ(o->GetWarningCount(), 0u);
    EXPECT_EQ(o->GetMediaCount(), strict->GetMediaCount());
    EXPECT_STREQ(o->GetConnectionAddress(), strict->GetConnectionAddress());
    EXPECT_TRUE(o->IsTolerant());
  }
  d->SetTolerant(false);
  EXPECT_FALSE(d->IsTolerant());
}

// Every allocation of a parse refused in turn (one at a time, and all from
// then on): a parse that fails then says so, and a refused warning never
// fails the parse.
TEST(Diagnostics, ARefusedAllocationIsOutOfMemoryAndARefusedWarningIsDropped) {
  // The x= line yields exactly one warning, so an accepted parse with none has lost it.
  std::string text =
      "v=0\r\nx=skipped\r\ns=x\r\nm=video 0 RTP/AVP 96\r\na=rtpmap:96 H264/90000\r\n";
  for (const bool large : {false, true}) {
    if (large) text += "a=x:" + std::string(5000, 'y') + "\r\n"; // the copy on the hooks
    SCOPED_TRACE(large);
    bool droppedWarning = false;
    pxtest::ResetAllocHost();
    ISdpDecoder* probe = GetSdpDecoderInterface(&pxtest::CountingGetRc);
    // Taken after construction, so that count covers the parse alone.
    const uint64_t before = pxtest::Allocations();
    ASSERT_TRUE(pxtest::ParseText(*probe, text));
    const uint64_t count = pxtest::Allocations() - before;
    probe->Release();
    for (uint64_t n = 1; n <= count; ++n) {
      for (const bool all : {false, true}) {
        SCOPED_TRACE(n);
        pxtest::ResetAllocHost();
        ISdpDecoder* d = GetSdpDecoderInterface(&pxtest::CountingGetRc);
        ASSERT_NE(d, nullptr);
        // Set only now that the decoder exists, so that refusals fall on the parse and not on its
        // construction.
        pxtest::ResetAllocHost(n, all);
        const bool ok = pxtest::ParseText(*d, text);
        const char* reason = d->GetRejection(nullptr, nullptr);
        if (ok) {
          EXPECT_EQ(reason, nullptr);
          if (d->GetWarningCount() == 0) droppedWarning = true;
        } else {
          EXPECT_STREQ(reason, "out of memory");
        }
        // Refusals end before the release.
        pxtest::ResetAllocHost();
        d->Release();
      }
    }
    // At least one refusal must have hit the warning's own allocation; this also fails if the loop
    // never ran.
    EXPECT_TRUE(droppedWarning);
  }
}

// A host hook that parses on a decoder of its own while the library parses:
// each parse reports to its own decoder.
pxtest::DecoderPtr* g_inner = nullptr;
// Makes the nested parse happen once, at the first allocation after arming.
bool g_armed = false;
void* NestingMalloc(size_t bytes) {
  if (g_armed) {
    // Cleared before the nested parse, so that an allocation arriving here again goes straight to
    // malloc instead of nesting deeper.
    g_armed = false;
    EXPECT_TRUE(pxtest::ParseText(**g_inner, "v=0\nq=1\n"));
  }
  return std::malloc(bytes);
}
// Hands out both hooks as a pair: blocks from NestingMalloc come from std::malloc, so std::free
// can take them.
void* NestingGetRc(const char* name) {
  if (std::strcmp(name, "malloc") == 0) return reinterpret_cast<void*>(&NestingMalloc);
  if (std::strcmp(name, "free") == 0) return reinterpret_cast<void*>(&std::free);
  return nullptr;
}

TEST(Diagnostics, AParseInsideAHostHookReportsToItsOwnDecoder) {
  pxtest::DecoderPtr inner = pxtest::MakeDecoder();
  pxtest::DecoderPtr outer = pxtest::MakeDecoder(&NestingGetRc);
  g_inner = &inner;
  // Armed after both decoders are made, so the nested parse starts inside outer's Parse and not in
  // its construction.
  g_armed = true;
  EXPECT_FALSE(pxtest::ParseText(*outer, "v=0\ns=x\nz=1 2\nk=\n"));
  // Proves that the hook ran; without this the checks on outer could pass with no nesting at all.
  EXPECT_FALSE(g_armed);
  // inner is a local, so the global must not outlive it.
  g_inner = nullptr;
  uint32_t line = 0;
  char type = 0;
  ASSERT_NE(outer->GetRejection(&line, &type), nullptr);
  EXPECT_EQ(line, 4u);
  EXPECT_EQ(type, 'k');
  ASSERT_EQ(outer->GetWarningCount(), 1u);
  ASSERT_NE(outer->GetWarningAt(0, &line, &type), nullptr);
  EXPECT_EQ(line, 3u);
  EXPECT_EQ(type, 'z');
  ASSERT_EQ(inner->GetWarningCount(), 1u);
  EXPECT_STREQ(inner->GetWarningAt(0, &line, &type), "unknown line type");
  EXPECT_EQ(line, 2u);
  EXPECT_EQ(type, 'q');
}

} // namespace
