#include "fields/attribute_field.h"

#include "unit/fields/field_test_util.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using fieldtest::Str;
using fieldtest::Text;

// Every pair as name=value (value "null" when absent), separated by '|'.
std::string Summary(const CSdpAttributeField& f) {
  std::string s;
  for (int32_t i = 0; i < f.GetPairCount(); ++i) {
    const char* name = nullptr;
    const char* value = nullptr;
    f.GetPair(static_cast<uint32_t>(i), &name, &value);
    s += (i ? "|" : "") + Str(name) + "=" + Str(value);
  }
  return s;
}

TEST(AttributeField, ParsesLine) {
  const struct {
    const char* line;
    const char* pairs;
    uint32_t consumed;
  } cases[] = {
      {"a=recvonly\r\n", R"("recvonly"=null)", 10}, // cursor left on the CR
      {"a=control:*\r\n", R"("control"="*")", 11},
      {"a=range:npt=0-7.741", R"("range"="npt=0-7.741")", 19}, // only the first separator
      {"a=fmtp:96 profile-level-id=42e01f;packetization-mode=1\r\n",
       R"("fmtp"="96 profile-level-id=42e01f"|"packetization-mode"="1")", 54},
      {"a=fmtp:96 a=1; ;b=2", R"("fmtp"="96 a=1"|"b"="2")", 19},
      {"a=FMTP:1 x=1;y=2\n", R"("FMTP"="1 x=1"|"y"="2")", 16},
      {"a=fmtp:96 a=1;dtx;b=2\r\n", R"("fmtp"="96 a=1"|"dtx"=null|"b"="2")", 21},
      {"a=fmtp:96 a=1;dtx; ;\r\n", R"("fmtp"="96 a=1"|"dtx"=null)", 20},
      {"a=fmtp:96 dtx;stereo=1\r\n", R"("fmtp"="96 dtx"|"stereo"="1")", 22},
      {"a=fmtp:96 a=;;b=2", R"("fmtp"="96 a="|"b"="2")", 17},
      {"a=fmtp;x:1;y\r\n", R"("fmtp;x"="1"|"y"=null)", 12},
      {"a=tool:x; y", R"("tool"="x; y")", 11}, // ';' splits only fmtp lines
      {"a=title:\"my show\"\r\n", R"("title"=""my show"")", 17},
      {"a=title: \"my show\"\r\n", R"("title"=" "my show"")", 18},
      {"a=t:\"a\" b\"c\"\r\n", R"("t"=""a" b"c"")", 12}, // inner quotes do not close it
      // No value runs past its line: an unclosed quote ends with it.
      {"a=t:\"one\r\ntwo\"\r\na=x", R"("t"=""one")", 8},
      {"a=t:\"open\r\nmore", R"("t"=""open")", 9},
      {"a=tool:\"quoted\r\nm=audio 0 RTP/AVP 0\r\n", R"("tool"=""quoted")", 14},
      // In an fmtp line a quote closed at the line end keeps the ';'s; an
      // unclosed one is a parameter value like any other.
      {"a=fmtp:96 a=1;b:\"x;y\"\r\n", R"("fmtp"="96 a=1"|"b"=""x;y"")", 21},
      {"a=fmtp:96 a=1;b:\"x;y\r\n", R"("fmtp"="96 a=1"|"b"=""x"|"y"=null)", 20},
      {"a=fmtp:96 a=1;b:\"x\";c=\"y\"\r\n", R"("fmtp"="96 a=1"|"b"=""x""|"c"=""y"")", 25},
      {"a=fmtp:96 a=1;b:\"x;y\"", R"("fmtp"="96 a=1"|"b"=""x;y"")", 21}, // the text's end
      {"a=t:\"", R"("t"=""")", 5},
      {"a=recvonly  \r\n", R"("recvonly  "=null)", 12},
      {"a=x:\r\n", R"("x"=null)", 4}, // an empty value is no value
      {"a=:v", R"(""="v")", 4},
      {"a=\r\n", "", 2},
      {"a=\nb=1", "", 2},
      {"a=", "", 2},
      {"a=  \r\nb=1", R"(""=null)", 4}, // the next line is not touched
      {"a= \t", R"(""=null)", 4},
      // One pair, and lines that look like one: names and values on either
      // side of 16 bytes, a quote after either separator, fmtp names, a
      // first '=' elsewhere, a blank before the name.
      {"a=abcdefghijklmno:v\r\n", R"("abcdefghijklmno"="v")", 19},
      {"a=abcdefghijklmnop:v\r\n", R"("abcdefghijklmnop"="v")", 20},
      {"a=abcdefghijklmnopqrstu:v\r\n", R"("abcdefghijklmnopqrstu"="v")", 25},
      {"a=abcdefghijklmnopqrstuvwxyz", R"("abcdefghijklmnopqrstuvwxyz"=null)", 28},
      {"a=x:abcdefghijklmnopqrstuvwxyz0123456789\r\n",
       R"("x"="abcdefghijklmnopqrstuvwxyz0123456789")", 40},
      {"a=x:y", R"("x"="y")", 5},
      {"a=x: \r\n", R"("x"=" ")", 5},
      {"a=x=\"q\"\r\n", R"("x"=""q"")", 7},
      // Only a colon opens a quoted value: after '=' an unclosed quote is
      // text and ends at the line end like any value.
      {"a=x=\"q\r\na=y:z", R"("x"=""q")", 6},
      {"a=x= \"q\r\n", R"("x"=" "q")", 7},
      {"a=fmtp:96 a=1;name=\"x y\";b=2\r\ns=x\r\nm=audio 0 RTP/AVP 0\r\n",
       R"("fmtp"="96 a=1"|"name"=""x y""|"b"="2")", 28},
      {"a=fmtp:96 a=1;name=\"x y;b=2\r\ns=x\r\n", R"("fmtp"="96 a=1"|"name"=""x y"|"b"="2")", 27},
      {"a=x:\"q\" \r\n", R"("x"=""q" ")", 8},
      {"a=fmtp\r\n", R"("fmtp"=null)", 6},
      {"a=fmtpx:1;2\r\n", R"("fmtpx"="1"|"2"=null)", 11},
      {"a=fmt:1;2\r\n", R"("fmt"="1;2")", 9},
      {"=a=x:y\r\n", R"("a"="x:y")", 6},
      {"ab=x:y\r\n", R"("x"="y")", 6},
      {"a=\fx:y\r\n", R"("x"="y")", 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Text t(c.line);
    CSdpAttributeField f(nullptr);
    ASSERT_EQ(1, f.Parse(&t.pos, &t.left));
    EXPECT_EQ(c.consumed, t.Consumed());
    EXPECT_TRUE(t.EndKept(static_cast<uint32_t>(std::string(c.line).size())));
    EXPECT_EQ(c.pairs, Summary(f));
    // The factories read the line as Parse does, without an arena too.
    Text h(c.line);
    CSdpAttributeField* made = CSdpAttributeField::Create(nullptr, &h.pos, &h.left);
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(c.consumed, h.Consumed());
    EXPECT_EQ(c.pairs, Summary(*made));
    px::DestroyObject(made);
    fieldtest::ExpectArenaFactoryAgrees<CSdpAttributeField>(c.line, 1, c.consumed, c.pairs,
                                                            Summary);
  }
}

TEST(AttributeField, NulInANameEndsItsText) {
  // Names are C strings: a NUL cuts a name, not the pair. Also past the
  // pairs whose spans the first scan keeps.
  std::string many = "a=fmtp:96 ";
  for (int i = 0; i < 20; ++i)
    many += "p" + std::to_string(i) + "=" + std::to_string(i) + ";";
  many += std::string("la\0st=x\r\n", 9);
  const struct {
    std::string line;
    const char* first;
    const char* last;
    int32_t count;
  } cases[] = {
      {std::string("a=ab\0c:v\r\n", 10), R"("ab"="v")", R"("ab"="v")", 1},
      {std::string("a=fmtp:96 x=1;y\0z=2\r\n", 21), R"("fmtp"="96 x=1")", R"("y"="2")", 2},
      {std::string("a=x:\0v\r\n", 8), R"("x"="")", R"("x"="")", 1},
      {many, R"("fmtp"="96 p0=0")", R"("la"="x")", 21},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    for (int factory = 0; factory < 2; ++factory) {
      Text t(c.line);
      CSdpAttributeField parsed(nullptr);
      CSdpAttributeField* f = &parsed;
      if (factory) {
        f = CSdpAttributeField::Create(nullptr, &t.pos, &t.left);
        ASSERT_NE(nullptr, f);
      } else {
        ASSERT_EQ(1, parsed.Parse(&t.pos, &t.left));
      }
      EXPECT_EQ(c.line.size() - 2, t.Consumed());
      ASSERT_EQ(c.count, f->GetPairCount());
      const char* name = nullptr;
      const char* value = nullptr;
      f->GetPair(0, &name, &value);
      EXPECT_EQ(c.first, Str(name) + "=" + Str(value));
      f->GetPair(static_cast<uint32_t>(c.count - 1), &name, &value);
      EXPECT_EQ(c.last, Str(name) + "=" + Str(value));
      // The stored length of a name is that of its C string, so the name
      // finds its own pair.
      EXPECT_EQ(value, f->FindValue(name));
      if (factory) px::DestroyObject(f);
    }
  }
}

TEST(AttributeField, EveryPrefixIsDefined) {
  fieldtest::SweepPrefixes<CSdpAttributeField>("a=fmtp:96 a=1; b=2\r\n", Summary);
  fieldtest::SweepPrefixes<CSdpAttributeField>("a=title: \"x y\"\r\n", Summary);
}

TEST(AttributeField, FactoryAllocationFailures) {
  fieldtest::SweepFactory<CSdpAttributeField>("a=fmtp:96 a=1;b=2;c=3;d=4;e=5;f;g=7\r\n");
  CSdpAttributeField f(nullptr);
  char* null = nullptr;
  uint32_t left = 3;
  EXPECT_EQ(-1, f.Parse(&null, &left));
}

TEST(AttributeField, FindValueMatchesStoredNamesAsPrefixes) {
  CSdpAttributeField f(nullptr);
  f.SetPair("recvonly", nullptr, 8, 0);
  f.SetPair("frame", "25", 5, 2);
  f.SetPair("framerate", "30", 9, 2);
  EXPECT_STREQ("25", f.FindValue("framerate")); // "frame" comes first
  EXPECT_STREQ("25", f.FindValue("FRAMEsize"));
  EXPECT_EQ(nullptr, f.FindValue("recvonly")); // no value, like no pair
  EXPECT_EQ(nullptr, f.FindValue("fram"));     // the query is shorter than every name
  EXPECT_EQ(nullptr, f.FindValue(nullptr));
  Text t("a=:any");
  CSdpAttributeField empty(nullptr);
  ASSERT_EQ(1, empty.Parse(&t.pos, &t.left));
  EXPECT_STREQ("any", empty.FindValue("whatever")); // an empty name matches all
}

TEST(AttributeField, SetPairAlwaysAppends) {
  CSdpAttributeField f(nullptr);
  f.SetPair("tool", "x", 4, 1);
  f.SetPair("tool", "y", 4, 1);
  f.SetPair("other", "z", 5, 1);
  EXPECT_EQ(R"("tool"="x"|"tool"="y"|"other"="z")", Summary(f));
  f.SetPair("mode", "tool", 4, 4); // a value equal to a pair's name replaces nothing
  EXPECT_EQ(R"("tool"="x"|"tool"="y"|"other"="z"|"mode"="tool")", Summary(f));
  f.SetPair("m2", "TOOL", 2, 4);
  f.SetPair("", "v", 0, 1); // no name: nothing changes
  f.SetPair("n", "v", -1, 1);
  f.SetPair("novalue", "abc", 7, 0);
  f.SetPair("ab", "cdef", 1, 2); // the lengths bound the copies
  EXPECT_EQ(
      R"("tool"="x"|"tool"="y"|"other"="z"|"mode"="tool"|"m2"="TOOL"|"novalue"=null|"a"="cd")",
      Summary(f));
  const char* name = "kept";
  EXPECT_EQ(-1, f.GetPair(7, &name, &name));
  EXPECT_STREQ("kept", name);
}

TEST(AttributeField, RemovePairByExactName) {
  CSdpAttributeField f(nullptr);
  f.SetPair("a", "1", 1, 1);
  f.SetPair("b", "2", 1, 1);
  f.SetPair("a", "3", 1, 1);
  f.RemovePair("A");
  f.RemovePair(nullptr);
  EXPECT_EQ(3, f.GetPairCount());
  f.RemovePair("a");
  EXPECT_EQ(R"("b"="2"|"a"="3")", Summary(f));
}

// A line of more pairs than one scan keeps; the setters on the parsed pairs;
// a second Parse replacing them all: every block balances on every path.
TEST(AttributeField, SettersOnParsedPairsAndReparse) {
  std::string line = "a=fmtp:96 a=1";
  std::string expected = R"("fmtp"="96 a=1")";
  for (int i = 0; i < 20; ++i) {
    const std::string n = std::to_string(i);
    line += ";p" + n + "=v" + n;
    expected += "|\"p" + n + "\"=\"v" + n + "\"";
  }
  line += "\r\n";
  pxtest::SweepAllocationFailures([&] {
    Text t(line);
    CSdpAttributeField* f = CSdpAttributeField::Create(pxtest::CountingGetRc, &t.pos, &t.left);
    if (!f) return;
    const bool clean = pxtest::FailedAllocations() == 0;
    if (clean) {
      EXPECT_EQ(expected, Summary(*f));
    }
    f->SetPair("late", "1", 4, 1); // appended: the records move out
    f->SetPair("q", "p7", 1, 2);   // appended: the parsed p7 stays
    f->RemovePair("p0");           // a parsed pair
    if (clean && pxtest::FailedAllocations() == 0) {
      EXPECT_NE(std::string::npos, Summary(*f).find(R"("p6"="v6"|"p7"="v7"|"p8")"));
      EXPECT_NE(std::string::npos, Summary(*f).find(R"("late"="1"|"q"="p7")"));
      EXPECT_EQ(std::string::npos, Summary(*f).find(R"("p0")"));
    }
    Text again("a=tool:x\r\n");
    if (f->Parse(&again.pos, &again.left) == 1) {
      EXPECT_EQ(R"("tool"="x")", Summary(*f)); // the line's pairs replace them all
    }
    px::DestroyObject(f);
  });
}

TEST(AttributeField, SetPairAllocationFailureChangesNothing) {
  pxtest::SweepAllocationFailures([] {
    CSdpAttributeField f(pxtest::CountingGetRc);
    f.SetPair("x", "y", 1, 1);
    f.SetPair("tool", "x", 4, 1);
    // A pair is stored whole or not at all.
    for (int32_t i = 0; i < f.GetPairCount(); ++i) {
      const char* name = nullptr;
      const char* value = nullptr;
      f.GetPair(static_cast<uint32_t>(i), &name, &value);
      EXPECT_NE(nullptr, value) << name;
    }
  });
}

} // namespace
