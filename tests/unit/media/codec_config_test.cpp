// Codec configuration of a media section: parameter sets laid out behind
// start codes, hexadecimal config bytes, and the inputs that once made the
// extraction overrun its buffer, leak, or redo its work after every line.
#include "media/media_descriptor.h"

#include "support/alloc_host.h"
#include "unit/media/media_test_util.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using mediatest::Base64;
using mediatest::Bytes;
using mediatest::Cat;
using mediatest::ConfigOf;
using mediatest::Filler;
using mediatest::kStartCode;
using mediatest::Parse;
using mediatest::SectionPtr;
using mediatest::Text;

// Nine bytes encode to twelve base64 characters without any '=', so NoPad leaves this set
// unchanged.
const Bytes kSps = {0x67, 0x42, 0x00, 0x1f, 0xe9, 0x02, 0xc1, 0x2c, 0x80};
// Four bytes encode to eight characters that end in "==". The rows about missing padding depend on
// this set, since kSps has no padding to lose.
const Bytes kPps = {0x68, 0xce, 0x3c, 0x80};
const Bytes kVps = {0x40, 0x01, 0x0c, 0x01, 0xff, 0xff, 0x01, 0x60};
const Bytes kHevcSps = {0x42, 0x01, 0x01, 0x01, 0x60, 0x00, 0x00, 0x03};
const Bytes kHevcPps = {0x44, 0x01, 0xc1, 0x72, 0xb4, 0x62, 0x40};

const std::string kH264 = "m=video 0 RTP/AVP 96\r\na=rtpmap:96 H264/90000\r\n";
const std::string kH265 = "m=video 0 RTP/AVP 96\r\na=rtpmap:96 H265/90000\r\n";

// Puts the sets into the line exactly as given, so callers can pass quotes, stray commas or text
// that is not base64. The parameter in front makes the lookup pass over another name first, and
// brings the line to three attribute pairs.
std::string Sprop(const std::string& sets) {
  return "a=fmtp:96 packetization-mode=1;sprop-parameter-sets=" + sets + "\r\n";
}

// Writes the high four bits first, so 0x1f becomes "1F". The digits are upper case; the lower-case
// ones are covered by the rows with literal text such as 0102ab.
std::string Hex(const Bytes& b) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (uint8_t v : b) {
    out += kDigits[v >> 4];
    out += kDigits[v & 15];
  }
  return out;
}

// Works on its own copy. The empty check has to come first, because back() on an empty string is
// undefined.
std::string NoPad(std::string b64) {
  while (!b64.empty() && b64.back() == '=')
    b64.pop_back();
  return b64;
}

// The extraction needs an rtpmap line to name the family and a parameter that family uses, in
// either order. It runs once both are there and then stays as it is: with the rtpmap line first,
// an SPS line followed by a VPS line gives the SPS alone, while with the rtpmap line last both are
// found and the VPS goes first.
TEST(CodecConfig, ExtractsConfiguration) {
  const Bytes longSet = Filler(0x67, 3000); // about 4000 base64 characters
  // Begins with 00 and already carries its own start code, so the expected result has none added
  // in front of it.
  const Bytes zeroLed = {0x00, 0x00, 0x00, 0x01, 0x67, 0x42, 0x00, 0x1f};
  const struct {
    const char* what;
    // Names are matched by their leading letters in the rows with short names: a=sp: answers both
    // sprop-parameter-sets and sprop-scalability-info, so its one set appears twice, and a=c:
    // answers config.
    std::string text;
    // A first set of a single byte is expected without a start code: "Zw==" gives just 67, and the
    // set after it gets its start code as usual. An empty first set adds nothing at all.
    Bytes config;
  } cases[] = {
      {"two sets", kH264 + Sprop(Base64(kSps) + "," + Base64(kPps)),
       Cat({kStartCode, kSps, kStartCode, kPps})},
      {"padding never reaches the decoder",
       kH264 + Sprop(NoPad(Base64(kSps)) + ",,=" + NoPad(Base64(kPps))),
       Cat({kStartCode, kSps, kStartCode, kPps})},
      {"VPS, SPS, PPS whatever the parameter order",
       kH265 + "a=fmtp:96 sprop-pps=" + Base64(kHevcPps) + ";sprop-sps=" + Base64(kHevcSps) +
           ";sprop-vps=" + Base64(kVps) + "\r\n",
       Cat({kStartCode, kVps, kStartCode, kHevcSps, kStartCode, kHevcPps})},
      {"first set that begins with 00 is copied from the start",
       kH264 + Sprop(Base64(zeroLed) + "," + Base64(kPps)), Cat({zeroLed, kStartCode, kPps})},
      {"later set that begins with 00",
       kH264 + Sprop(Base64(kSps) + "," + Base64({0, 0, 1, 0x68, 0xce})),
       Cat({kStartCode, kSps, {0, 0, 1, 0x68, 0xce}})},
      {"undecodable set skipped", kH264 + Sprop(Base64(kSps) + ",!!!!," + Base64(kPps)),
       Cat({kStartCode, kSps, kStartCode, kPps})},
      {"later set of one character ignored", kH264 + Sprop(Base64(kSps) + ",a"),
       Cat({kStartCode, kSps})},
      {"H264-SVC: scalability info first",
       "m=video 0 RTP/AVP 96\r\na=rtpmap:96 H264-SVC/90000\r\n"
       "a=fmtp:96 sprop-parameter-sets=" +
           Base64(kSps) + ";sprop-scalability-info=" + Base64(kPps) + "\r\n",
       Cat({kStartCode, kPps, kStartCode, kSps})},
      // A later set larger than the room the first one left grows the buffer.
      {"empty first set, then a long one", kH264 + Sprop("," + Base64(longSet)),
       Cat({kStartCode, longSet})},
      {"tiny first set, then a long one", kH264 + Sprop("Zw==," + Base64(longSet)),
       Cat({{0x67}, kStartCode, longSet})},
      {"tiny VPS, then a long SPS",
       kH265 + "a=fmtp:96 sprop-vps=QA==;sprop-sps=" + Base64(Filler(0x42, 3000)) +
           ";sprop-pps=" + Base64(kHevcPps) + "\r\n",
       Cat({{0x40}, kStartCode, Filler(0x42, 3000), kStartCode, kHevcPps})},
      {"many sets", kH264 + Sprop([&] {
                      std::string s;
                      // Each set of 40 bytes becomes 56 characters and a comma, 17100 characters
                      // in all. The comma after the last set leaves an empty one at the end, which
                      // must add nothing.
                      for (int i = 0; i < 300; ++i)
                        s += Base64(Filler(0x68, 40)) + ",";
                      return s;
                    }()),
       [&] {
         Bytes b;
         // Every set gets its own start code, so the result outgrows the 12000 bytes of the sets
         // themselves.
         for (int i = 0; i < 300; ++i)
           b = Cat({b, kStartCode, Filler(0x68, 40)});
         return b;
       }()},
      {"hex config",
       "m=audio 0 RTP/AVP 97\r\na=rtpmap:97 MP4A-LATM/44100/2\r\n"
       "a=fmtp:97 cpresent=0;config=40002420\r\n",
       {0x40, 0x00, 0x24, 0x20}},
      {"odd-length hex config",
       "m=audio 0 RTP/AVP 97\r\na=rtpmap:97 MP4A-LATM/44100/2\r\n"
       "a=fmtp:97 config=4000242\r\n",
       {0x40, 0x00, 0x24}},
      {"family name anywhere in the rtpmap text",
       "m=video 0 RTP/AVP 96\r\na=rtpmap:96 XVC1/90000\r\na=fmtp:96 config=0102ab\r\n",
       {0x01, 0x02, 0xab}},
      {"family name after letters that begin other names",
       "m=video 0 RTP/AVP 96\r\na=rtpmap:96 MvhH265x/90000\r\na=fmtp:96 sprop-vps=" + Base64(kVps) +
           "\r\n",
       Cat({kStartCode, kVps})},
      {"long hex config",
       "m=video 0 RTP/AVP 96\r\na=rtpmap:96 MP4V-ES/90000\r\na=fmtp:96 config=" +
           Hex(Filler(0, 2000)) + "\r\n",
       Filler(0, 2000)},
      {"config of a plain line ends at ';'",
       "m=video 0 RTP/AVP 96\r\na=rtpmap:96 mpeg4-generic/90000\r\na=config:0a0B;zz\r\n",
       {0x0a, 0x0b}},
      {"upper-case names on plain lines",
       "m=video 0 RTP/AVP 96\r\na=RTPMAP:96 H264/90000\r\na=SPROP-PARAMETER-SETS:" + Base64(kSps) +
           "\r\n",
       Cat({kStartCode, kSps})},
      {"a pair named sp answers both H.264 parameters", kH264 + "a=sp:" + Base64(kSps) + "\r\n",
       Cat({kStartCode, kSps, kStartCode, kSps})},
      {"a pair named c answers config",
       "m=video 0 RTP/AVP 96\r\na=rtpmap:96 MP4V-ES/90000\r\na=c:0a0b\r\n",
       {0x0a, 0x0b}},
      {"fmtp line before the rtpmap line",
       "m=video 0 RTP/AVP 96\r\n" + Sprop(Base64(kSps) + "," + Base64(kPps)) +
           "a=rtpmap:96 H264/90000\r\n",
       Cat({kStartCode, kSps, kStartCode, kPps})},
      {"lines that answer nothing after the rtpmap line",
       kH264 + "a=sendrecv\r\na=rtcp-fb:96 nack\r\n" + Sprop(Base64(kSps)),
       Cat({kStartCode, kSps})},
      {"fmtp line without parameter sets before the one with them",
       kH264 + "a=fmtp:96 packetization-mode=1\r\na=sprop-parameter-sets:" + Base64(kSps) + "\r\n",
       Cat({kStartCode, kSps})},
      {"lines that answer nothing after the fmtp line",
       "m=video 0 RTP/AVP 96\r\n" + Sprop(Base64(kSps)) +
           "a=ssrc:1 cname:x\r\na=rtpmap:96 H264/90000\r\n",
       Cat({kStartCode, kSps})},
      {"second fmtp line changes nothing",
       kH264 + Sprop(Base64(kSps)) + Sprop(Base64(kPps)) + "a=fmtp:96 sprop-pps=aM48gA==\r\n",
       Cat({kStartCode, kSps})},
      {"each parameter from the first line that has it",
       "m=video 0 RTP/AVP 96\r\na=fmtp:96 sprop-sps=" + Base64(kHevcSps) +
           "\r\na=fmtp:96 sprop-vps=" + Base64(kVps) + ";sprop-sps=" + Base64(kPps) +
           "\r\na=rtpmap:96 H265/90000\r\n",
       Cat({kStartCode, kVps, kStartCode, kHevcSps})},
      {"extracted once: later parameters do not add to it",
       kH265 + "a=fmtp:96 sprop-sps=" + Base64(kHevcSps) +
           "\r\na=fmtp:96 sprop-vps=" + Base64(kVps) + "\r\n",
       Cat({kStartCode, kHevcSps})},
      {"family of the first rtpmap",
       "m=video 0 RTP/AVP 96 97\r\na=rtpmap:96 MP4V-ES/90000\r\n"
       "a=rtpmap:97 H264/90000\r\n" +
           Sprop(Base64(kSps)) + "a=fmtp:96 config=0A0B\r\n",
       {0x0a, 0x0b}},
      {"no rtpmap",
       "m=video 0 RTP/AVP 96\r\n" + Sprop(Base64(kSps)) + "a=fmtp:96 config=0A\r\n",
       {}},
      {"no sprop parameter", kH264 + "a=fmtp:96 config=0A0B\r\n", {}},
      {"unknown family",
       "m=audio 0 RTP/AVP 96\r\na=rtpmap:96 opus/48000/2\r\n"
       "a=fmtp:96 config=0A0B;sprop-parameter-sets=Z0IAHw==\r\n",
       {}},
      {"no set decodes", kH264 + Sprop("!!!!,????"), {}},
      {"config without bytes",
       "m=audio 0 RTP/AVP 96\r\na=rtpmap:96 MP4A-LATM/44100\r\n"
       "a=fmtp:96 config=4\r\na=x\r\n",
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SectionPtr s = Parse(c.text);
    // Stops the test here on a null section, since the next line dereferences it.
    ASSERT_TRUE(s);
    EXPECT_EQ(c.config, ConfigOf(*s));
  }
}

// Bad hex is treated more harshly than bad base64: a parameter set that does not decode is
// skipped, but a config value that does not decode refuses the whole section. In the last text the
// bad value comes before the rtpmap line, so the failure shows only once the family is known. A
// single digit, as in config=4, is no such fault; it gives no bytes and the section still parses.
TEST(CodecConfig, UndecodableHexFailsTheSection) {
  const char* cases[] = {
      "m=video 0 RTP/AVP 96\r\na=rtpmap:96 MP4V-ES/90000\r\na=fmtp:96 config=zz\r\n",
      "m=video 0 RTP/AVP 96\r\na=rtpmap:96 MP4V-ES/90000\r\na=fmtp:96 config=0g\r\n",
      "m=video 0 RTP/AVP 96\r\na=c:hello\r\na=rtpmap:96 MPEG4-GENERIC/90000\r\n",
  };
  for (const char* c : cases) {
    SCOPED_TRACE(c);
    EXPECT_FALSE(Parse(c));
  }
}

// Swaps only the two characters in which the alphabets differ and keeps the '=' padding, so that a
// row using it shows one fault and not two.
std::string UrlSafe(std::string b64) {
  for (char& c : b64)
    c = c == '+' ? '-' : c == '/' ? '_' : c;
  return b64;
}

// Faults that senders make in parameter sets and config bytes: what a strict
// and a tolerant parse give, and the warnings (or the rejection, "R") each
// reports, with the line of the parameter's a= line.
TEST(CodecConfig, FaultsReadStrictlyAndTolerantly) {
  // Chosen because its base64 text contains '/'. A set without '+' or '/' would come out of
  // UrlSafe unchanged and test nothing.
  const Bytes kSlashes = {0x67, 0xfb, 0xff, 0xbf}; // base64 "Z/v/vw==", URL-safe "Z_v_vw=="
  const std::string kAac = "m=audio 0 RTP/AVP 97\r\na=rtpmap:97 MPEG4-GENERIC/44100/2\r\n";
  const Bytes kBoth = Cat({kStartCode, kSps, kStartCode, kPps});
  // One note stands for the whole parameter: two quoted sets, quotes around the comma alone and
  // quotes around the full list each give it exactly once.
  const std::string kQuoted = "3 fmtp sprop-parameter-sets=: quoted parameter set";
  const struct {
    const char* what;
    std::string text;
    // False only where config is not hexadecimal. Those rows expect an empty strict configuration
    // and a single note that begins with R.
    bool strictParses;
    Bytes strictConfig;
    std::vector<std::string> strictNotes;
    // Differs from the strict result only for the URL-safe set, which a strict parse drops as not
    // base64 and a tolerant one decodes. Bad hex gives no bytes in either mode, but here the
    // section survives.
    Bytes tolerantConfig;
    // The notes are compared as a whole list, so their order, their line numbers and the absence
    // of repeats all count.
    std::vector<std::string> tolerantNotes;
  } cases[] = {
      {"clean", kH264 + Sprop(Base64(kSps) + "," + Base64(kPps)), true, kBoth, {}, kBoth, {}},
      {"each set quoted",
       kH264 + Sprop("\"" + Base64(kSps) + "\",\"" + Base64(kPps) + "\""),
       true,
       kBoth,
       {kQuoted},
       kBoth,
       {kQuoted}},
      {"quotes between the sets only",
       kH264 + Sprop(Base64(kSps) + "\",\"" + Base64(kPps)),
       true,
       kBoth,
       {kQuoted},
       kBoth,
       {kQuoted}},
      {"the list quoted",
       kH264 + Sprop("\"" + Base64(kSps) + "," + Base64(kPps) + "\""),
       true,
       kBoth,
       {kQuoted},
       kBoth,
       {kQuoted}},
      {"no padding",
       kH264 + Sprop(NoPad(Base64(kSps)) + "," + NoPad(Base64(kPps))),
       true,
       kBoth,
       {"3 fmtp sprop-parameter-sets=: base64 without padding"},
       kBoth,
       {"3 fmtp sprop-parameter-sets=: base64 without padding"}},
      {"URL-safe alphabet",
       kH265 + "a=fmtp:96 sprop-vps=" + Base64(kVps) + ";sprop-sps=" + UrlSafe(Base64(kSlashes)) +
           "\r\n",
       true,
       Cat({kStartCode, kVps}),
       {"3 fmtp sprop-sps=: not base64"},
       Cat({kStartCode, kVps, kStartCode, kSlashes}),
       {"3 fmtp sprop-sps=: URL-safe base64"}},
      {"not base64",
       kH264 + Sprop(Base64(kSps) + ",!!!!"),
       true,
       Cat({kStartCode, kSps}),
       {"3 fmtp sprop-parameter-sets=: not base64"},
       Cat({kStartCode, kSps}),
       {"3 fmtp sprop-parameter-sets=: not base64"}},
      {"a fault warned of once though the extraction is tried again",
       "m=video 0 RTP/AVP 96\r\n" + Sprop("!!!!") +
           "a=rtpmap:96 H264/90000\r\na=sprop-scalability-info:????\r\n",
       true,
       {},
       {"2 fmtp sprop-parameter-sets=: not base64", "4 fmtp sprop-scalability-info=: not base64"},
       {},
       {"2 fmtp sprop-parameter-sets=: not base64", "4 fmtp sprop-scalability-info=: not base64"}},
      {"config not hexadecimal",
       kAac + "a=fmtp:97 mode=AAC-hbr;config=zzz1210\r\na=control:streamid=1\r\n",
       false,
       {},
       {"R 3 fmtp config=: not hexadecimal"},
       {},
       {"3 fmtp config=: not hexadecimal"}},
      {"config not hexadecimal, read after the rtpmap line that follows it",
       "m=audio 0 RTP/AVP 97\r\na=fmtp:97 config=0g\r\na=rtpmap:97 MP4A-LATM/44100\r\n"
       "a=fmtp:97 config=1210\r\n",
       false,
       {},
       {"R 2 fmtp config=: not hexadecimal"},
       {}, // and the later line gives none either
       {"2 fmtp config=: not hexadecimal"}},
      {"odd digit count",
       kAac + "a=fmtp:97 config=4000242\r\n",
       true,
       {0x40, 0x00, 0x24},
       {"3 fmtp config=: odd digit count"},
       {0x40, 0x00, 0x24},
       {"3 fmtp config=: odd digit count"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const mediatest::Reported strict = mediatest::ParseReported(c.text, false);
    EXPECT_EQ(c.strictParses, strict.section != nullptr);
    EXPECT_EQ(c.strictConfig, strict.config);
    EXPECT_EQ(c.strictNotes, strict.notes);
    const mediatest::Reported tolerant = mediatest::ParseReported(c.text, true);
    // The section must exist in every row, since a tolerant parse turns the refusal over bad hex
    // into a warning.
    ASSERT_TRUE(tolerant.section);
    EXPECT_EQ(c.tolerantConfig, tolerant.config);
    EXPECT_EQ(c.tolerantNotes, tolerant.notes);
  }
}

// The value of "a=config:;x" ends at the ';' and is therefore empty. The sprop parameters further
// down belong to other families, so the configuration stays empty to the end.
TEST(CodecConfig, ConfigWithoutBytesDoesNotLeak) {
  // A config that decodes to no bytes leaves the extraction open, and later
  // lines (one of them a new parameter) try it again.
  pxtest::ResetAllocHost();
  {
    // The counting hooks are what make the check of live blocks meaningful; without them the
    // section's memory would not be counted.
    SectionPtr s = Parse("m=video 0 RTP/AVP 96\r\na=rtpmap:96 MP4V-ES/90000\r\n"
                         "a=config:;x\r\na=x\r\na=fmtp:96 sprop-vps=QA==\r\na=y\r\n"
                         "a=fmtp:96 sprop-sps=QA==\r\n",
                         pxtest::CountingGetRc);
    ASSERT_TRUE(s);
    EXPECT_EQ(Bytes(), ConfigOf(*s));
  }
  // Stands after the inner block because the section has to be destroyed before its blocks can be
  // back.
  EXPECT_EQ(0, pxtest::LiveBlocks());
}

TEST(CodecConfig, RefusedAllocationFailsTheSection) {
  // A section that parses under a refused allocation holds the whole
  // configuration, never one that lost a set; and nothing leaks either way.
  const std::string texts[] = {
      kH264 + "a=x\r\n" + Sprop(Base64(kSps) + "," + Base64(Filler(0x68, 3000)) + ",!!!!") +
          "a=y\r\n",
      "m=video 0 RTP/AVP 96\r\na=rtpmap:96 MP4V-ES/90000\r\na=fmtp:96 config=000001B0F5\r\n"
      "a=y\r\n",
  };
  for (const std::string& text : texts) {
    // The first text holds a set of about 4000 characters, so the trace shows only its beginning.
    SCOPED_TRACE(text.substr(0, 60));
    // Parsed without the counting hooks, so no allocation is refused and the result can serve as
    // the reference.
    const SectionPtr clean = Parse(text);
    ASSERT_TRUE(clean);
    const Bytes want = ConfigOf(*clean);
    // An empty reference would let a section that lost its sets pass the comparison below.
    ASSERT_FALSE(want.empty());
    pxtest::SweepAllocationFailures([&] {
      SectionPtr s = Parse(text, pxtest::CountingGetRc);
      // A null section is a valid outcome of a refused allocation. What may not happen is a
      // section whose configuration differs from the reference.
      if (s) {
        EXPECT_EQ(want, ConfigOf(*s));
      }
    });
  }
}

// Inputs that would make a section redo its lookups after every line; they
// must simply finish and give the right answers.
TEST(CodecConfig, ManyLinesAfterFruitlessParameters) {
  // Large enough that work repeated for each line, over a text of 100000 characters or more, would
  // show as a test that hardly finishes. No time limit is checked.
  const int kLines = 100000;
  std::string tail;
  for (int i = 0; i < kLines; ++i)
    tail += "a=x-line:" + std::to_string(i) + "\r\n";

  // An rtpmap text that names no family, and one that names H.264 without
  // any parameter set.
  const std::string heads[] = {
      "m=video 0 RTP/AVP 96\r\na=rtpmap:96 " + std::string(100000, 'x') + "/90000\r\n",
      kH264,
  };
  for (const std::string& head : heads) {
    SectionPtr s = Parse(head + tail);
    ASSERT_TRUE(s);
    // The rtpmap line has index 0 and the lines of the tail have 1 to kLines, so this is the last
    // line, with its single pair. The index after it gives -1, which proves that no line was lost
    // or added.
    EXPECT_EQ(1, s->GetAttributePairCount(kLines));
    EXPECT_EQ(-1, s->GetAttributePairCount(kLines + 1));
    EXPECT_EQ(Bytes(), ConfigOf(*s));
  }

  // A megabyte of sets that do not decode, then the lines; a set that does
  // decode in the last line's own parameter is not the first one, so it
  // changes nothing.
  std::string sets;
  // Adds five characters at a time and stops at 1048580, after 209716 sets.
  while (sets.size() < (1u << 20))
    sets += "!!!!,";
  SectionPtr s = Parse(kH264 + Sprop(sets) + tail + Sprop(Base64(kSps)));
  ASSERT_TRUE(s);
  // Two lines stand before the tail here, so the last fmtp line has index kLines + 2. Its three
  // pairs are fmtp, packetization-mode and sprop-parameter-sets.
  EXPECT_EQ(3, s->GetAttributePairCount(kLines + 2));
  EXPECT_EQ(-1, s->GetAttributePairCount(kLines + 3));
  EXPECT_EQ(Bytes(), ConfigOf(*s));
}

} // namespace
