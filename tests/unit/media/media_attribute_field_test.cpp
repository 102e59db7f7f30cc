#include "media/media_attribute_field.h"

#include "support/alloc_host.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// Pairs as "name:value|name:value", a pair without value as "name!".
std::string Dump(const CSdpMediaAttributeField& field) {
  std::string out;
  for (int32_t i = 0; i < field.GetPairCount(); ++i) {
    const char* name = nullptr;
    const char* value = nullptr;
    EXPECT_EQ(0, field.GetPair(static_cast<uint32_t>(i), &name, &value));
    if (i) out += '|';
    out += name;
    out += value ? std::string(":") + value : std::string("!");
  }
  return out;
}

struct Parsed {
  CSdpMediaAttributeField* field = nullptr;
  std::string buf;
  size_t consumed = 0;
  uint32_t left = 0;
  std::unique_ptr<px::SdpArena> arena; // holds the field when it is given
};

// Parses the a= line at the start of text with bytesLeft (default: all of it).
Parsed ParseLine(const std::string& text, uint32_t bytesLeft = UINT32_MAX,
                 px::SdpResourceCallback getRc = nullptr) {
  Parsed r;
  r.buf = text;
  char* pos = &r.buf[0];
  r.left = bytesLeft == UINT32_MAX ? static_cast<uint32_t>(text.size()) : bytesLeft;
  r.field = CSdpMediaAttributeField::Create(getRc, &pos, &r.left);
  r.consumed = static_cast<size_t>(pos - &r.buf[0]);
  return r;
}

// The same as a section's parse does it: in an arena whose block is in use,
// so that the common lines take no block of their own. The text is a copy
// of exactly the counted bytes, so that a read past them is seen.
Parsed ParseLineInArena(const std::string& text, uint32_t bytesLeft = UINT32_MAX) {
  static const px::SdpAllocHooks hooks = px::ResolveAllocHooks(nullptr);
  Parsed r;
  r.left = bytesLeft == UINT32_MAX ? static_cast<uint32_t>(text.size()) : bytesLeft;
  std::unique_ptr<char[]> copy(new char[r.left ? r.left : 1]);
  std::memcpy(copy.get(), text.data(), r.left);
  r.arena.reset(new px::SdpArena(hooks));
  EXPECT_NE(nullptr, r.arena->Allocate(1)); // the block earlier lines started
  char* pos = copy.get();
  r.field = CSdpMediaAttributeField::Create(hooks, &pos, &r.left, r.arena.get());
  r.consumed = static_cast<size_t>(pos - copy.get());
  if (r.field) {
    EXPECT_TRUE(r.arena->Owns(r.field));
    std::memset(copy.get(), 'Z', r.consumed); // nothing points into the text
  }
  return r;
}

using ParseFn = Parsed (*)(const std::string&, uint32_t);
Parsed ParseOwnBlock(const std::string& text, uint32_t bytesLeft) {
  return ParseLine(text, bytesLeft);
}
const struct {
  const char* name;
  ParseFn parse;
} kParsers[] = {{"own block", ParseOwnBlock}, {"in an arena", ParseLineInArena}};

struct LineCase {
  const char* note;
  std::string text;
  const char* pairs;
  std::string rest; // the text from the cursor on
};

TEST(CSdpMediaAttributeField, ParseTable) {
  const LineCase cases[] = {
      {"fmtp split", "a=fmtp:96 packetization-mode=1;profile-level-id=42e01f\r\n",
       "fmtp:96|packetization-mode:1|profile-level-id:42e01f", "\r\n"},
      {"blank after ;", "a=fmtp:97 mode=20; ptime=30\r\n", "fmtp:97|mode:20|ptime:30", "\r\n"},
      {"double ;", "a=fmtp:96 x=1;;y=2\r\n", "fmtp:96|x:1|y:2", "\r\n"},
      {"tab and trailing ;", "a=fmtp:96\tx=1; \r\n", "fmtp:96|x:1", "\r\n"},
      {"bare parameter", "a=fmtp:101 0-15\r\n", "fmtp:101|0-15!", "\r\n"},
      {"a name also ends at ;", "a=fmtp:96 a;b=1\r\n", "fmtp:96|a!|b:1", "\r\n"},
      {"parameter without value", "a=fmtp:96 dtx;stereo=1\r\n", "fmtp:96|dtx!|stereo:1", "\r\n"},
      {"; and blanks after a bare name", "a=fmtp:96 dtx; ;stereo=1\r\n", "fmtp:96|dtx!|stereo:1",
       "\r\n"},
      {"bare name last", "a=fmtp:111 minptime=10;useinbandfec=1;dtx;\r\n",
       "fmtp:111|minptime:10|useinbandfec:1|dtx!", "\r\n"},
      {"bare name before LF", "a=fmtp:96 dtx;\nb", "fmtp:96|dtx!", "\nb"},
      {"bare name at the end", "a=fmtp:96 dtx;", "fmtp:96|dtx!", ""},
      {"long bare name", "a=fmtp:96 abcdefghijklmnopqrstuvwxyz;b=2\r\n",
       "fmtp:96|abcdefghijklmnopqrstuvwxyz!|b:2", "\r\n"},
      {"the first name keeps its ;", "a=fmtp;x:96 a=1\r\n", "fmtp;x:96|a:1", "\r\n"},
      {"outside fmtp ; is text", "a=tool:a;b=1\r\n", "tool:a;b=1", "\r\n"},
      {"empty value skips nothing", "a=fmtp:96 x=;y=2\r\n", "fmtp:96|x!|y:2", "\r\n"},
      {"empty format value", "a=fmtp:;x=1\r\n", "fmtp!|x:1", "\r\n"},
      {"fmtp case and prefix", "a=FMTPX:1 A=1;B=2\n", "FMTPX:1|A:1|B:2", "\n"},
      {"rtpmap keeps blanks", "a=rtpmap:96 H264/90000\r\n", "rtpmap:96 H264/90000", "\r\n"},
      {"first separator only", "a=control:trackID=1\r\n", "control:trackID=1", "\r\n"},
      {"= separator", "a=foo=bar baz\r\n", "foo:bar baz", "\r\n"},
      {"flag", "a=recvonly\r\n", "recvonly!", "\r\n"},
      {"shorter than fmtp", "a=fmt:96 a=1;b=2\r\n", "fmt:96 a=1;b=2", "\r\n"},
      {"upper-case fmtp splits", "a=FMTP:96 a=1\r\n", "FMTP:96|a:1", "\r\n"},
      {"value keeps later separators", "a=x=y:z=w\r\n", "x:y:z=w", "\r\n"},
      {"first = later in the line", "ab=c:d\r\n", "c:d", "\r\n"},
      {"leading blanks", "a= \t\v\fsendonly\r\n", "sendonly!", "\r\n"},
      {"empty value", "a=x:\r\n", "x!", "\r\n"},
      {"empty name", "a=:v\r\n", ":v", "\r\n"},
      {"quoted", "a=label:\"a b\"\r\n", "label:\"a b\"", "\r\n"},
      {"quoted after blank", "a=label: \"a b\"\n", "label: \"a b\"", "\n"},
      {"quote not at line end: an ordinary value", "a=label:\"a\"b\r\n", "label:\"a\"b", "\r\n"},
      {"quote never closed: an ordinary value", "a=label:\"ab\r\n", "label:\"ab", "\r\n"},
      {"quotes inside an ordinary value", "a=title:\"say \"hi\" twice\"\r\n",
       "title:\"say \"hi\" twice\"", "\r\n"},
      {"no value runs past its line", "a=label:\"x\r\na=y:\"\r\nm=", "label:\"x",
       "\r\na=y:\"\r\nm="},
      {"quoted needs a colon", "a=label=\"a\"\r\n", "label:\"a\"", "\r\n"},
      {"LF ends the pairs", "a=fmtp:96 a=1\nb=2", "fmtp:96|a:1", "\nb=2"},
      {"end of text", "a=fmtp:96 a=1", "fmtp:96|a:1", ""},
      {"no pairs LF", "a=\nb", "", "\nb"},
      {"no pairs CR", "a=\r\n", "", "\r\n"},
      {"no pairs at end", "a=", "", ""},
      {"NUL ends the text", std::string("a=ab\0cd\r\n", 9), "ab!", std::string("\0cd\r\n", 5)},
      // Where the quicker paths of a one-pair line meet their edges: the
      // sixteen bytes of the first compare, the end of the text, and the
      // lines they leave to the general scanner.
      {"name of fifteen", "a=abcdefghijklmno:v\r\n", "abcdefghijklmno:v", "\r\n"},
      {"name of sixteen", "a=abcdefghijklmnop:v\r\n", "abcdefghijklmnop:v", "\r\n"},
      {"long name alone", "a=abcdefghijklmnopq\r\n", "abcdefghijklmnopq!", "\r\n"},
      {"value over several compares", "a=x:0123456789abcdef0123456789abcdef0123456789\r\n",
       "x:0123456789abcdef0123456789abcdef0123456789", "\r\n"},
      {"short line at the end of the text", "a=k:v", "k:v", ""},
      {"separator ends the text", "a=x:", "x!", ""},
      {"quote ends the text", "a=x:\"", "x:\"", ""},
      {"blank and quote end the text", "a=x: \"", "x: \"", ""},
      {"blank value", "a=x: \r\n", "x: ", "\r\n"},
      {"blank and an open quote", "a=x: \"q\r\n", "x: \"q", "\r\n"},
      {"NUL ends a value", std::string("a=x:a\0b\r\n", 9), "x:a", std::string("\0b\r\n", 4)},
      {"CR alone ends a value", "a=x:1\rb", "x:1", "\rb"},
      {"three letters of fmtp at the end", "a=fmt", "fmt!", ""},
      {"fmtp ends the text", "a=fmtp", "fmtp!", ""},
      {"= before the first =", "==x:1\r\n", ":x:1", "\r\n"},
      {"NUL before the first =", std::string("\0=x\r\n", 5), "", std::string("\0=x\r\n", 5)},
      // The same for the fmtp scan.
      {"long run of ;", "a=fmtp:96 x=1;;;;;;;;;;;;;;;;;;;;y=2\r\n", "fmtp:96|x:1|y:2", "\r\n"},
      {"quoted parameter", "a=fmtp:96 x:\"q r\"\r\n", "fmtp:96|x:\"q r\"", "\r\n"},
      {"quoted after blank", "a=fmtp:96 x: \"q r\"\r\n", "fmtp:96|x: \"q r\"", "\r\n"},
      {"quoted format", "a=fmtp:\"q r\"\r\n", "fmtp:\"q r\"", "\r\n"},
      {"empty value before a blank", "a=fmtp:96 x= y=2\r\n", "fmtp:96|x!|y:2", "\r\n"},
      {"vertical tab before a name", "a=fmtp:96 x=1;\vy=2\r\n", "fmtp:96|x:1|y:2", "\r\n"},
      {"NUL after a value", std::string("a=fmtp:96 x=1\0;y=2\r\n", 20), "fmtp:96|x:1",
       std::string("\0;y=2\r\n", 7)},
      {"text ends at a separator", "a=fmtp:96 x=", "fmtp:96|x!", ""},
      {"text ends in a name", "a=fmtp:96 x", "fmtp:96|x!", ""},
      {"long parameter name", "a=fmtp:96 abcdefghijklmnopqrstu=1;b=2\r\n",
       "fmtp:96|abcdefghijklmnopqrstu:1|b:2", "\r\n"},
      {"long parameter value", "a=fmtp:96 a=0123456789abcdefghijklmnopqrstuvwxyz;b=2\r\n",
       "fmtp:96|a:0123456789abcdefghijklmnopqrstuvwxyz|b:2", "\r\n"},
      {"blanks between ;", "a=fmtp:96 a=1;  ;b=2\r\n", "fmtp:96|a:1|b:2", "\r\n"},
      {"CR alone ends the parameters", "a=fmtp:96 a=1\rb=2\r\n", "fmtp:96|a:1", "\rb=2\r\n"},
      {"; before the first parameter", "a=fmtp:96 ;a=1\r\n", "fmtp:96|a:1", "\r\n"},
      {"sixteen pairs",
       "a=fmtp:96 p1=1;p2=2;p3=3;p4=4;p5=5;p6=6;p7=7;p8=8;p9=9;pa=a;pb=b;pc=c;pd=d;pe=e;pf=f\r\n",
       "fmtp:96|p1:1|p2:2|p3:3|p4:4|p5:5|p6:6|p7:7|p8:8|p9:9|pa:a|pb:b|pc:c|pd:d|pe:e|pf:f",
       "\r\n"},
      {"seventeen pairs",
       "a=fmtp:96 "
       "p1=1;p2=2;p3=3;p4=4;p5=5;p6=6;p7=7;p8=8;p9=9;pa=a;pb=b;pc=c;pd=d;pe=e;pf=f;pg=g\r\n",
       "fmtp:96|p1:1|p2:2|p3:3|p4:4|p5:5|p6:6|p7:7|p8:8|p9:9|pa:a|pb:b|pc:c|pd:d|pe:e|pf:f|pg:g",
       "\r\n"},
  };
  for (const auto& parser : kParsers) {
    for (const LineCase& c : cases) {
      SCOPED_TRACE(std::string(parser.name) + ": " + c.note);
      Parsed r = parser.parse(c.text, UINT32_MAX);
      ASSERT_NE(nullptr, r.field);
      EXPECT_EQ(c.pairs, Dump(*r.field));
      EXPECT_EQ(c.rest, c.text.substr(r.consumed));
      EXPECT_EQ(c.text.size() - r.consumed, r.left);
      px::DestroyObject(r.field);
    }
  }
}

// Which pairs without value had a separator after their name (the writer
// writes it back: "sprop-parameter-sets=", a=label:), as '1' or '0' per pair.
std::string EmptyValues(const CSdpMediaAttributeField& field) {
  std::string out;
  for (const px::SdpPair& pair : field.Pairs())
    out += pair.emptyValue ? '1' : '0';
  return out;
}

TEST(CSdpMediaAttributeField, EmptyValuesAreKnown) {
  const struct {
    const char* text;
    const char* flags;
  } cases[] = {
      {"a=label:\r\n", "1"},
      {"a=x=\r\n", "1"},
      {"a=x:", "1"},
      {"a=recvonly\r\n", "0"},
      {"a=x:v\r\n", "0"},
      {"a=:\r\n", "1"},
      {"a=fmtp:96 x=;y=2;z\r\n", "0100"},
      {"a=fmtp:96 packetization-mode=1;sprop-parameter-sets=\r\n", "001"},
      {"a=fmtp:;x=1\r\n", "10"},
      {"a=fmtp:96 x= y=2\r\n", "010"},
      {"a=fmtp:96 x:\"q\r\n", "00"}, // an open quote begins an ordinary value
      {"a=label:\"ab\r\n", "0"},
  };
  for (const auto& parser : kParsers) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(parser.name) + ": " + c.text);
      Parsed r = parser.parse(c.text, UINT32_MAX);
      ASSERT_NE(nullptr, r.field);
      EXPECT_EQ(c.flags, EmptyValues(*r.field));
      px::DestroyObject(r.field);
    }
  }
}

// A field knows how many of its pairs its fmtp line gave (the writer puts them
// on one line again); other lines give none.
TEST(CSdpMediaAttributeField, FmtpLinesAreKnownAsSuch) {
  const struct {
    const char* text;
    uint32_t fmtpPairs;
  } cases[] = {
      {"a=fmtp:96 packetization-mode=1;profile-level-id=42e01f\r\n", 3},
      {"a=FMTP:101 0-15\r\n", 2},
      {"a=fmtp:96 dtx;stereo=1\r\n", 3},
      {"a=fmtp:96 x:\"q r\"\r\n", 2}, // the general scanner's line
      {"a=fmtp;x:96 a=1\r\n", 2},
      {"a=fmtpx:1 A=1\n", 2},
      {"a=fmtp:96\r\n", 1},
      {"a=rtpmap:96 H264/90000\r\n", 0},
      {"a=fmt:96 a=1;b=2\r\n", 0},
      {"a=recvonly\r\n", 0},
      {"a=\r\n", 0},
  };
  for (const auto& parser : kParsers) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(parser.name) + ": " + c.text);
      Parsed r = parser.parse(c.text, UINT32_MAX);
      ASSERT_NE(nullptr, r.field);
      EXPECT_EQ(c.fmtpPairs, r.field->FmtpPairCount());
      EXPECT_EQ(c.fmtpPairs != 0, r.field->IsFmtpLine());
      px::DestroyObject(r.field);
    }
  }

  // Pairs set later are no part of the line; a parameter removed goes from
  // it, the format takes the line with it.
  Parsed r = ParseLine("a=fmtp:96 a=1;b=2\r\n");
  ASSERT_NE(nullptr, r.field);
  r.field->SetPair("tool", "x", 4, 1);
  EXPECT_EQ(3u, r.field->FmtpPairCount());
  r.field->RemovePair("a");
  EXPECT_EQ(2u, r.field->FmtpPairCount());
  r.field->RemovePair("fmtp");
  EXPECT_EQ(0u, r.field->FmtpPairCount());
  px::DestroyObject(r.field);

  CSdpMediaAttributeField built(nullptr);
  built.SetPair("fmtp", "96 a=1", 4, 6);
  built.SetPair("b", "2", 1, 1);
  EXPECT_FALSE(built.IsFmtpLine());
}

// The quick paths of the factory (one-pair lines, fmtp lines, the section
// parser's inline path) against the general scanner of Parse, on random lines
// made of the bytes that end names, values and lines: the same pairs and the
// same cursor, within exactly the counted bytes.
TEST(CSdpMediaAttributeField, QuickPathsReadLinesAsTheGeneralScannerDoes) {
  static const px::SdpAllocHooks hooks = px::ResolveAllocHooks(nullptr);
  const char* const heads[] = {"a=fmtp:96 ",     "a=FMTP",    "a=fmtp", "a=fmtp;",
                               "a=fmtp:96 dtx;", "a=rtpmap:", "a=",     "a=x:"};
  const char stops[] = {'=', ':', ';', ' ', '\t', '\v', '\f', '"', '\r', '\n', '\0', '-'};
  std::mt19937 rng(4566);
  int mismatches = 0;
  for (int iter = 0; iter < 60000 && mismatches < 3; ++iter) {
    std::string line = heads[rng() % (sizeof heads / sizeof heads[0])];
    const size_t length = rng() % 170;
    for (size_t k = 0; k < length; ++k)
      line += rng() % 100 < 60 ? static_cast<char>('a' + rng() % 26) : stops[rng() % sizeof stops];
    if (rng() % 2) line += "\r\n";
    uint32_t n = static_cast<uint32_t>(line.size());
    if (rng() % 4 == 0) n = 2 + static_cast<uint32_t>(rng() % (n - 1));

    std::unique_ptr<char[]> quick(new char[n]);
    std::unique_ptr<char[]> general(new char[n]);
    std::memcpy(quick.get(), line.data(), n);
    std::memcpy(general.get(), line.data(), n);
    px::SdpArena arena(hooks);
    ASSERT_NE(nullptr, arena.Allocate(1));
    char* quickPos = quick.get();
    uint32_t quickLeft = n;
    CSdpMediaAttributeField* fast =
        CSdpMediaAttributeField::Create(hooks, &quickPos, &quickLeft, &arena);
    ASSERT_NE(nullptr, fast);
    CSdpMediaAttributeField* scanned = px::CreateObjectWith<CSdpMediaAttributeField>(hooks);
    ASSERT_NE(nullptr, scanned);
    char* generalPos = general.get();
    uint32_t generalLeft = n;
    ASSERT_EQ(1, scanned->Parse(&generalPos, &generalLeft));
    if (Dump(*fast) != Dump(*scanned) || quickPos - quick.get() != generalPos - general.get() ||
        quickLeft != generalLeft || fast->FmtpPairCount() != scanned->FmtpPairCount() ||
        EmptyValues(*fast) != EmptyValues(*scanned)) {
      ++mismatches;
      ADD_FAILURE() << ::testing::PrintToString(line.substr(0, n)) << ": " << Dump(*fast)
                    << " against " << Dump(*scanned);
    }
    px::DestroyObject(fast);
    px::DestroyObject(scanned);
  }
}

TEST(CSdpMediaAttributeField, StaysWithinTheCountAndRejectsAnEmptyCursor) {
  const struct {
    const char* text;
    uint32_t left;
    const char* pairs;
  } cases[] = {
      {"a=fmtp:96 abc=1\r\n", 11, "fmtp:96|a!"},
      {"a=recvonly\r\n", 6, "recv!"},
      {"a=label:\"ab\"\r\n", 12, "label:\"ab\""}, // the closing quote's CR is beyond: ordinary
      {"a=x:\"ab\"\r\n", 9, "x:\"ab\""},
      {"a=fmtp:96 x=1", 2, ""},
      {"a=xyz", 1, ""},
      {"a=fmtp:96 abcdefghijklmnopqrstu=1\r\n", 30, "fmtp:96|abcdefghijklmnopqrst!"},
      {"a=x:0123456789abcdefghij\r\n", 20, "x:0123456789abcdef"},
      {"a=abcdefghijklmnopqrstuvwxyz\r\n", 18, "abcdefghijklmnop!"},
  };
  for (const auto& parser : kParsers) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(parser.name) + ": " + c.text);
      Parsed r = parser.parse(c.text, c.left);
      ASSERT_NE(nullptr, r.field);
      EXPECT_EQ(c.pairs, Dump(*r.field));
      EXPECT_EQ(c.left, r.consumed + r.left);
      px::DestroyObject(r.field);
    }
  }

  char text[] = "a=x";
  char* pos = text;
  uint32_t left = 0;
  EXPECT_EQ(nullptr, CSdpMediaAttributeField::Create(nullptr, &pos, &left));
  char* none = nullptr;
  left = 3;
  EXPECT_EQ(nullptr, CSdpMediaAttributeField::Create(nullptr, &none, &left));
  EXPECT_EQ(nullptr, CSdpMediaAttributeField::Create(nullptr, nullptr, &left));
  EXPECT_EQ(text, pos);
}

TEST(CSdpMediaAttributeField, FindValueFindPairGetPair) {
  Parsed r = ParseLine("a=fmtp:96 profile-level-id=42e01f;x=1;packetization-mode\r\n");
  ASSERT_NE(nullptr, r.field);
  const CSdpMediaAttributeField& f = *r.field;
  EXPECT_STREQ("42e01f", f.FindValue("profile-level-id-x")); // the name is a prefix of the query
  EXPECT_STREQ("42e01f", f.FindValue("PROFILE-LEVEL-ID"));
  EXPECT_STREQ("96", f.FindValue("fmtp"));
  EXPECT_EQ(nullptr, f.FindValue("profile"));
  EXPECT_EQ(nullptr, f.FindValue("packetization-mode")); // found, but without value
  EXPECT_EQ(nullptr, f.FindValue(nullptr));

  EXPECT_EQ(0, f.FindPair("FMTP"));
  EXPECT_EQ(2, f.FindPair("X"));
  EXPECT_EQ(-1, f.FindPair("profile-level-id-x")); // whole names only
  EXPECT_EQ(-1, f.FindPair("profile"));
  EXPECT_EQ(-1, f.FindPair(nullptr));

  EXPECT_EQ(4, f.GetPairCount());
  const char* name = "untouched";
  const char* value = "untouched";
  EXPECT_EQ(-1, f.GetPair(4, &name, &value));
  EXPECT_EQ(-1, f.GetPair(UINT32_MAX, &name, &value));
  EXPECT_STREQ("untouched", name);
  EXPECT_STREQ("untouched", value);
  EXPECT_EQ(0, f.GetPair(3, &name, &value));
  EXPECT_STREQ("packetization-mode", name);
  EXPECT_EQ(nullptr, value);

  uint32_t size = 99;
  EXPECT_EQ(-1, r.field->GetRawLine(nullptr, &size)); // no raw copy is kept
  EXPECT_EQ(0u, size);
  px::DestroyObject(r.field);

  Parsed any = ParseLine("a=:v\r\n");
  ASSERT_NE(nullptr, any.field);
  EXPECT_STREQ("v", any.field->FindValue("rtpmap")); // an empty name matches every query
  px::DestroyObject(any.field);
}

TEST(CSdpMediaAttributeField, SetPairAlwaysAppends) {
  CSdpMediaAttributeField f(nullptr);
  f.SetPair("rtpmap", "96 H264/90000", 6, 13);
  f.SetPair("rtpmap", "97 H265/90000", 6, 13);
  EXPECT_EQ("rtpmap:96 H264/90000|rtpmap:97 H265/90000", Dump(f)); // same name: appended

  f.SetPair("SENDRECV", nullptr, 8, 0);
  f.SetPair("x-a", "sendrecv", 3, 8); // a value equal to a pair's name replaces nothing
  f.SetPair("x-a", "rtpmap", 3, 6);
  EXPECT_EQ("rtpmap:96 H264/90000|rtpmap:97 H265/90000|SENDRECV!|x-a:sendrecv|x-a:rtpmap", Dump(f));
  f.RemovePair("SENDRECV");
  f.RemovePair("x-a"); // the first one only
  EXPECT_EQ("rtpmap:96 H264/90000|rtpmap:97 H265/90000|x-a:rtpmap", Dump(f));

  f.SetPair("fmtpXYZ", "96 a=1junk", 4, 6); // the first len bytes only
  f.SetPair("ab", "v", 50, 50);             // stops at the NUL
  f.SetPair("empty", "", 5, 0);
  f.SetPair("neg", "v", 3, -1);
  EXPECT_EQ("rtpmap:96 H264/90000|rtpmap:97 H265/90000|x-a:rtpmap|fmtp:96 a=1|ab:v|empty!|neg!",
            Dump(f));

  const std::string before = Dump(f);
  f.SetPair("", "v", 0, 1);
  f.SetPair("name", "v", -1, 1);
  f.SetPair(nullptr, "v", 4, 1);
  EXPECT_EQ(before, Dump(f));

  f.SetPair("fmtp", "97 b=2", 4, 6);
  f.RemovePair("FMTP"); // the first one only
  f.RemovePair("RTPMAP");
  f.RemovePair("missing");
  f.RemovePair(nullptr);
  EXPECT_EQ("rtpmap:97 H265/90000|x-a:rtpmap|ab:v|empty!|neg!|fmtp:97 b=2", Dump(f));
}

TEST(CSdpMediaAttributeField, FactorySurvivesEveryAllocationFailure) {
  const std::string text = "a=fmtp:96 packetization-mode=1;profile-level-id=42e01f;y=\"q\";z\r\n";
  const uint64_t total = pxtest::SweepAllocationFailures([&] {
    Parsed r = ParseLine(text, UINT32_MAX, pxtest::CountingGetRc);
    if (pxtest::FailedAllocations() != 0) {
      EXPECT_EQ(nullptr, r.field);
      EXPECT_EQ(0u, r.consumed); // the cursor stays where it was
    } else {
      ASSERT_NE(nullptr, r.field);
      EXPECT_EQ(5, r.field->GetPairCount());
    }
    px::DestroyObject(r.field);
  });
  EXPECT_EQ(1u, total); // the field, its pairs and the copy of the line share one block
}

// Lines one after the other in one arena, as a section's parse makes them:
// a line whose block no longer fits in the block in use takes the next
// block; a block the hooks refuse leaves no field and the cursor where it
// was.
TEST(CSdpMediaAttributeField, LinesFillTheArenasBlocks) {
  const struct {
    std::string line;
    const char* pairs;
  } lines[] = {
      {"a=candidate:1 1 udp 2130706431 10.0.0.1 50000 typ host\r\n",
       "candidate:1 1 udp 2130706431 10.0.0.1 50000 typ host"},
      {"a=fmtp:96 profile-level-id=42e01f;packetization-mode=1\r\n",
       "fmtp:96|profile-level-id:42e01f|packetization-mode:1"},
      {"a=sendrecv\r\n", "sendrecv!"},
  };
  const uint64_t blocks = pxtest::SweepAllocationFailures([&] {
    const px::SdpAllocHooks hooks = px::ResolveAllocHooks(pxtest::CountingGetRc);
    px::SdpArena arena(hooks);
    std::vector<CSdpMediaAttributeField*> fields;
    for (int i = 0; i < 300; ++i) {
      const auto& c = lines[i % 3];
      std::string buf = c.line;
      char* pos = &buf[0];
      uint32_t left = static_cast<uint32_t>(buf.size());
      CSdpMediaAttributeField* f = CSdpMediaAttributeField::Create(hooks, &pos, &left, &arena);
      if (!f) {
        EXPECT_NE(0u, pxtest::FailedAllocations());
        EXPECT_EQ(&buf[0], pos);
        break;
      }
      EXPECT_EQ(c.pairs, Dump(*f));
      EXPECT_EQ("\r\n", std::string(pos, left));
      EXPECT_TRUE(arena.Owns(f));
      fields.push_back(f);
    }
    for (CSdpMediaAttributeField* f : fields)
      px::DestroyObject(f);
    EXPECT_EQ(0u, pxtest::Frees()); // the fields leave their storage to the arena
  });
  EXPECT_GT(blocks, 1u);  // the lines fill more than one block...
  EXPECT_LT(blocks, 16u); // ...and share them
}

// A line of more pairs than one scan keeps (they are found by a second one),
// then the setters on pairs that share the line's block, and a second line
// parsed into the same field: every block balances on every path.
TEST(CSdpMediaAttributeField, SettersOnParsedPairs) {
  std::string line = "a=fmtp:96 ";
  std::string expected = "fmtp:96";
  for (int i = 0; i < 20; ++i) {
    const std::string n = std::to_string(i);
    line += "p" + n + "=v" + n + (i % 2 ? ";" : "; ");
    expected += "|p" + n + ":v" + n;
  }
  line += "\r\n";
  for (bool inArena : {false, true}) {
    SCOPED_TRACE(inArena ? "in an arena" : "own block");
    pxtest::SweepAllocationFailures([&] {
      const px::SdpAllocHooks hooks = px::ResolveAllocHooks(pxtest::CountingGetRc);
      px::SdpArena arena(hooks);
      std::string buf = line;
      char* pos = &buf[0];
      uint32_t left = static_cast<uint32_t>(buf.size());
      CSdpMediaAttributeField* f =
          CSdpMediaAttributeField::Create(hooks, &pos, &left, inArena ? &arena : nullptr);
      if (!f) {
        EXPECT_NE(0u, pxtest::FailedAllocations());
        return;
      }
      const bool refused = pxtest::FailedAllocations() != 0;
      if (!refused) {
        EXPECT_EQ(expected, Dump(*f));
        EXPECT_STREQ("v1", f->FindValue("p19")); // p1 is a prefix of p19
        EXPECT_STREQ("v7", f->FindValue("p7"));
      }
      buf.assign(buf.size(), 'x'); // nothing points into the parsed text
      f->SetPair("p3", "w", 2, 1); // appended: the records move out
      f->SetPair("q", "p5", 1, 2); // appended after it: the parsed p5 stays
      f->RemovePair("p0");         // a parsed pair
      f->RemovePair("p3");         // the first p3, parsed as well
      std::string more = "a=x:1\r\n";
      char* morePos = &more[0];
      uint32_t moreLeft = static_cast<uint32_t>(more.size());
      const int32_t parsed = f->Parse(&morePos, &moreLeft); // appended one by one
      if (pxtest::FailedAllocations() == 0) {
        EXPECT_EQ(1, parsed);
        std::string want = expected;
        want.replace(want.find("|p0:v0"), 6, "");
        want.replace(want.find("|p3:v3"), 6, "");
        EXPECT_EQ(want + "|p3:w|q:p5|x:1", Dump(*f));
      }
      px::DestroyObject(f);
    });
  }
  EXPECT_EQ(0, pxtest::LiveBlocks());
}

TEST(CSdpMediaAttributeField, SetPairChangesNothingWhenAllocationFails) {
  // The second pair's name is the value set: the field appends all the same.
  for (bool namedLikeValue : {false, true}) {
    for (uint64_t failAt = 1;; ++failAt) {
      SCOPED_TRACE(std::to_string(failAt) + (namedLikeValue ? " named like the value" : ""));
      pxtest::ResetAllocHost();
      CSdpMediaAttributeField* f = px::CreateObject<CSdpMediaAttributeField>(pxtest::CountingGetRc);
      ASSERT_NE(nullptr, f);
      f->SetPair("a", "1", 1, 1);
      f->SetPair("sendrecv", "2", 8, 1);
      const std::string before = Dump(*f);
      pxtest::ResetAllocHost(failAt);
      if (namedLikeValue) {
        f->SetPair("x", "sendrecv", 1, 8);
      } else {
        f->SetPair("b", "3", 1, 1); // the list must grow as well
      }
      const bool failed = pxtest::FailedAllocations() != 0;
      EXPECT_EQ(failed           ? before
                : namedLikeValue ? "a:1|sendrecv:2|x:sendrecv"
                                 : "a:1|sendrecv:2|b:3",
                Dump(*f));
      if (failed) {
        EXPECT_EQ(0, pxtest::LiveBlocks()) << "a copy was left behind";
      }
      px::DestroyObject(f);
      pxtest::ResetAllocHost();
      if (!failed) break;
    }
  }
}

} // namespace
