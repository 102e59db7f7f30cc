// The session lines an encoder writes, built through ISdpEncoder's setters:
// exact text line by line, the fixed line order, and the arguments that
// change nothing.
#include "api/encoder_test_util.h"
#include "support/alloc_host.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using Plexwood::NetworkStreaming::ISdpEncoder;

// One row of the tables run by ExpectTexts. The expected text starts after the o= line and is
// joined to kOriginLines, so build must leave the version, user name and origin address alone or
// the comparison fails.
struct TextCase {
  const char* what;
  std::function<void(ISdpEncoder&)> build; // after SetOriginAddress("192.0.2.1")
  std::string after;                       // the text after the v= and o= lines
};

// The s= and t= lines of a description that sets neither.
const std::string kNoName = "s= \r\n";
const std::string kNoTime = "t=0 0\r\n";

// Gives each row a fresh encoder, so nothing carries over between rows. The origin address is set
// before build because Encode returns null without one.
void ExpectTexts(const TextCase* cases, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const TextCase& c = cases[i];
    SCOPED_TRACE(c.what);
    pxtest::EncoderPtr e = pxtest::MakeEncoder();
    e->SetOriginAddress("192.0.2.1", 9);
    c.build(*e);
    // Both sides call Encode: WithOrigin to read the session id and version for the marks,
    // EncodeText for the text itself. They agree because encoding again with no setter call in
    // between keeps both numbers.
    EXPECT_EQ(pxtest::WithOrigin(*e, std::string(pxtest::kOriginLines) + c.after),
              pxtest::EncodeText(*e));
  }
}

// These rows change the v= and o= lines themselves, so each carries the whole text instead of the
// part after kOriginLines. The "<id>" and "<ver>" marks stand for the numbers a row does not set.
TEST(EncoderSessionText, OriginLine) {
  const struct {
    const char* what;
    std::function<void(ISdpEncoder&)> build;
    std::string text;
  } cases[] = {
      {"only an origin address", [](ISdpEncoder&) {}, pxtest::kOriginOnly},
      {"user name with spaces, IP6, version 2",
       [](ISdpEncoder& e) {
         e.SetVersion(2);
         // Each space becomes its own underscore and runs are not merged, so the two spaces before
         // c give "a_b__c". A raw space would split the o= line into too many fields.
         e.SetOriginUserName("a b  c", 6);
         e.SetOriginAddrType(1);
         e.SetOriginAddress("2001:db8::1", 11);
       },
       "v=2\r\no=a_b__c <id> <ver> IN IP6 2001:db8::1\r\ns= \r\nt=0 0\r\n"},
      {"unknown address type says IP4, network type is always IN",
       [](ISdpEncoder& e) {
         // For the origin, 1 writes IP6 and the unknown 7 falls back to IP4. The connection is
         // stricter: there type 7 makes Encode fail.
         e.SetOriginAddrType(7);
         e.SetOriginNetType(5);
       },
       pxtest::kOriginOnly},
      {"an address of length 0 is an empty address",
       [](ISdpEncoder& e) { e.SetOriginAddress("x", 0); },
       "v=0\r\no=- <id> <ver> IN IP4 \r\ns= \r\nt=0 0\r\n"},
      {"copies stop at the length; a NUL within it refuses the text",
       [](ISdpEncoder& e) {
         e.SetOriginUserName("bobby", 3);
         // The 13 bytes are 8 of address, the NUL and 4 of "junk". The whole text is refused, not
         // cut at the NUL, so the address set by the loop below stays in the o= line.
         e.SetOriginAddress("10.0.0.1\0junk", 13);
       },
       "v=0\r\no=bob <id> <ver> IN IP4 192.0.2.1\r\ns= \r\nt=0 0\r\n"},
      {"user names that are no text change nothing",
       [](ISdpEncoder& e) {
         e.SetOriginUserName(nullptr, 3);
         e.SetOriginUserName("x", 0);
         e.SetOriginUserName("x", -1);
         // A null or negative length leaves the earlier address in place, while length 0 with a
         // real pointer, as in the row further up, is taken as an empty address. User names
         // differ: length 0 changes nothing there.
         e.SetOriginAddress(nullptr, 3);
         e.SetOriginAddress("x", -1);
       },
       pxtest::kOriginOnly},
      {"id and version as set, negative ones too",
       [](ISdpEncoder& e) {
         e.SetOriginSessionId(-7);
         // The largest int64_t value, written without loss. It is set last, since
         // encoder_setter_calls.h notes that changes through ISdpEncoder renew the session
         // version. The expected text has no marks, so WithOrigin leaves it as it is.
         e.SetOriginSessionVersion(9223372036854775807);
       },
       "v=0\r\no=- -7 9223372036854775807 IN IP4 192.0.2.1\r\ns= \r\nt=0 0\r\n"},
  };
  // The address set here is the starting point of every row: a row that sets its own replaces it,
  // and a row whose address is refused still shows 192.0.2.1.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    pxtest::EncoderPtr e = pxtest::MakeEncoder();
    e->SetOriginAddress("192.0.2.1", 9);
    c.build(*e);
    EXPECT_EQ(pxtest::WithOrigin(*e, c.text), pxtest::EncodeText(*e));
  }
}

TEST(EncoderSessionText, TextLines) {
  const TextCase cases[] = {
      {"fixed order whatever the order of the setters",
       [](ISdpEncoder& e) {
         e.AddPhone("+1 555 0100", 11);
         e.AddEmail("b@example.com", 13);
         e.AddEmail("a@example.com", 13);
         e.SetUri("http://x/", 9);
         e.SetSessionInformation("Info", 4);
         e.SetSessionName("Talk", 4);
       },
       "s=Talk\r\ni=Info\r\nu=http://x/\r\ne=b@example.com\r\ne=a@example.com\r\np=+1 555 "
       "0100\r\n" +
           kNoTime},
      {"an e-mail equal without regard to case is replaced and comes last",
       [](ISdpEncoder& e) {
         e.AddEmail("A@x", 3);
         e.AddEmail("b@x", 3);
         // Matches "A@x" without regard to case, so the old entry goes and the new spelling is
         // appended: A@x, b@x becomes b@x, a@X.
         e.AddEmail("a@X", 3);
         e.AddPhone("1", 1);
         e.AddPhone("2", 1);
         e.RemovePhone("1");
         e.RemoveEmail("nobody");
       },
       kNoName + "e=b@x\r\ne=a@X\r\np=2\r\n" + kNoTime},
      {"copies stop at the length; a NUL within it refuses the text",
       [](ISdpEncoder& e) {
         e.SetSessionName("Talkative", 4);
         // All 5 bytes count, with the NUL as the third, so the text is refused and no i= line
         // appears. Cutting at the length, as for "Talk" above, is a separate rule.
         e.SetSessionInformation("ab\0cd", 5);
       },
       "s=Talk\r\n" + kNoTime},
      {"null texts and lengths below 1 change nothing",
       [](ISdpEncoder& e) {
         e.SetSessionName(nullptr, 4);
         e.SetSessionName("x", 0);
         e.SetSessionInformation("x", -1);
         e.SetUri(nullptr, 1);
         e.AddEmail("x", 0);
         e.AddPhone(nullptr, 1);
         e.RemoveEmail(nullptr);
         e.RemovePhone(nullptr);
       },
       kNoName + kNoTime},
      {"removed texts are not written",
       [](ISdpEncoder& e) {
         e.SetSessionName("Talk", 4);
         e.SetSessionInformation("Info", 4);
         e.SetUri("u", 1);
         e.RemoveSessionName();
         e.RemoveSessionInformation();
         e.RemoveUri();
         // The second call finds no URI left and must do nothing.
         e.RemoveUri();
       },
       kNoName + kNoTime},
      {"a refused name leaves none, written as one space",
       [](ISdpEncoder& e) { e.SetSessionName("\0x", 2); }, kNoName + kNoTime},
  };
  ExpectTexts(cases, sizeof(cases) / sizeof(cases[0]));
}

// Sets all five parts of the c= line. The network type must be set to 0, because a connection
// given only an address has type 1 and is not written. A ttl or num of 0 leaves that suffix out.
// The address must be a NUL-terminated string, as its length is measured here.
void Connection(ISdpEncoder& e, int32_t addrType, const char* address, uint8_t ttl, uint8_t num) {
  e.SetConnectionNetType(0);
  e.SetConnectionAddrType(addrType);
  e.SetConnectionAddress(address, static_cast<int32_t>(std::string(address).size()));
  e.SetConnectionTtl(ttl);
  e.SetConnectionNumAddresses(num);
}

TEST(EncoderSessionText, ConnectionBandwidthTimeKeyAttributes) {
  const TextCase cases[] = {
      {"c= with TTL and number", [](ISdpEncoder& e) { Connection(e, 0, "224.2.1.1", 127, 3); },
       kNoName + "c=IN IP4 224.2.1.1/127/3\r\n" + kNoTime},
      {"c= number without TTL is not written",
       [](ISdpEncoder& e) { Connection(e, 0, "224.2.1.1", 0, 3); },
       kNoName + "c=IN IP4 224.2.1.1\r\n" + kNoTime},
      {"c= TTL alone", [](ISdpEncoder& e) { Connection(e, 0, "224.2.1.1", 5, 0); },
       kNoName + "c=IN IP4 224.2.1.1/5\r\n" + kNoTime},
      {"c= IP6", [](ISdpEncoder& e) { Connection(e, 1, "ff15::101", 0, 0); },
       kNoName + "c=IN IP6 ff15::101\r\n" + kNoTime},
      {"a connection with only an address has network type 1: no line",
       [](ISdpEncoder& e) { e.SetConnectionAddress("192.0.2.7", 9); }, kNoName + kNoTime},
      {"b= registered types, experimental and unknown names kept",
       [](ISdpEncoder& e) {
         // Both texts come first, then both lengths: type length 2, value length 2. Entries are
         // appended in call order and a repeated type replaces nothing, so AS appears twice in the
         // expected text.
         e.AddBandwidth("AS", "64", 2, 2);
         e.AddBandwidth("RR", "800", 2, 3);
         // A registered type is recognized in lower case and written as CT, unlike experimental
         // names, which are written as given.
         e.AddBandwidth("ct", "1", 2, 1);
         e.AddBandwidth("RS", "-2", 2, 2);
         e.AddBandwidth("X-YZ", "3", 4, 1);
         e.AddBandwidth("TIAS", "9", 4, 1);
         e.AddBandwidth("AS", "12", 2, 0); // no value text: value 0
       },
       kNoName + "b=AS:64\r\nb=RR:800\r\nb=CT:1\r\nb=RS:-2\r\nb=X-YZ:3\r\nb=TIAS:9\r\nb=AS:0\r\n" +
           kNoTime},
      {"b= of type 0 waits for its type", [](ISdpEncoder& e) { e.SetBandwidthValue(64); },
       kNoName + kNoTime},
      {"b= typed afterwards",
       [](ISdpEncoder& e) {
         e.SetBandwidthValue(64);
         // Types the entry that SetBandwidthValue made, instead of adding a second one, so the
         // value 64 set before appears under AS.
         e.SetBandwidthType("AS", 2);
       },
       kNoName + "b=AS:64\r\n" + kNoTime},
      {"b= removal by type and value, names byte for byte",
       [](ISdpEncoder& e) {
         e.AddBandwidth("AS", "64", 2, 2);
         e.AddBandwidth("AS", "65", 2, 2);
         e.AddBandwidth("X-B", "1", 3, 1);
         e.AddBandwidth("CT", "7", 2, 1);
         // The registered type matches without regard to case, but the value must match too, so
         // AS:65 goes and AS:64 stays.
         e.RemoveBandwidth("as", "65");
         e.RemoveBandwidth("X-b", nullptr); // case counts for the name
         // With neither type nor value there is nothing to match, and nothing is removed; it does
         // not mean remove all.
         e.RemoveBandwidth(nullptr, nullptr);
         // A null type with a value matches on the value alone, which takes CT:7 out although its
         // type is not named.
         e.RemoveBandwidth(nullptr, "7");
         e.RemoveBandwidth("RR", nullptr);
       },
       kNoName + "b=AS:64\r\nb=X-B:1\r\n" + kNoTime},
      {"b= an experimental name with a negative length keeps no name",
       [](ISdpEncoder& e) {
         e.AddBandwidth("X-ABC", "5", -1, 1);
         e.AddBandwidth(nullptr, "5", 2, 1);
         // After this one removal, nothing from the two calls above reaches the text, and the AS
         // entry added next is the only b= line.
         e.RemoveFirstBandwidth();
         e.AddBandwidth("AS", "1", 2, 1);
       },
       kNoName + "b=AS:1\r\n" + kNoTime},
      {"t= without stop: stop 0", [](ISdpEncoder& e) { e.SetStartTime("0", 1); },
       kNoName + "t=0 0\r\n"},
      {"t= with stop",
       [](ISdpEncoder& e) {
         // Stop is set before start, yet the line has start first: the order of the two calls does
         // not matter.
         e.SetStopTime("3034423619", 10);
         e.SetStartTime("3034423610", 10);
       },
       kNoName + "t=3034423610 3034423619\r\n"},
      {"t= without start is written as a session without bounds",
       [](ISdpEncoder& e) {
         e.SetStopTime("5", 1);
         // Length 0 sets no start time. The stop time 5 is then left out as well and the line
         // falls back to "t=0 0".
         e.SetStartTime("1", 0);
       },
       kNoName + kNoTime},
      {"k= methods",
       [](ISdpEncoder& e) {
         e.SetKeyMethod(3);
         e.SetKeyData("enter", 5);
       },
       kNoName + kNoTime + "k=prompt:enter\r\n"},
      {"k= unknown method is clear",
       [](ISdpEncoder& e) {
         e.SetKeyData("abc", 3);
         // An unknown method falls back to clear instead of failing the generation, and the data
         // set before it is kept.
         e.SetKeyMethod(9);
       },
       kNoName + kNoTime + "k=clear:abc\r\n"},
      {"k= without data, or removed, is not written",
       [](ISdpEncoder& e) {
         e.SetKeyMethod(1);
         // Length 0 stores no data, and a method alone writes no k= line. The later SetKeyData
         // does store data, which RemoveKey then drops.
         e.SetKeyData("x", 0);
         e.AddPhone("0", 1);
         e.SetKeyData("y", 1);
         e.RemoveKey();
       },
       kNoName + "p=0\r\n" + kNoTime},
      {"a= with and without value",
       [](ISdpEncoder& e) {
         // The arguments are name, value, name length, value length. A null value or a value of
         // length 0 writes the name without a colon, and a null name or a name of length 0 adds no
         // line.
         e.AddAttribute("recvonly", nullptr, 8, 0);
         e.AddAttribute("tool", "x", 4, 1);
         e.AddAttribute("empty", "", 5, 0);
         e.AddAttribute("cut", "value", 3, 2);
         e.AddAttribute(nullptr, "v", 1, 1);
         e.AddAttribute("n", "v", 0, 1);
       },
       kNoName + kNoTime + "a=recvonly\r\na=tool:x\r\na=empty\r\na=cut:va\r\n"},
      {"a= always appended: a value named like a pair, or a name set twice, replaces nothing",
       [](ISdpEncoder& e) {
         e.AddAttribute("sendrecv", nullptr, 8, 0);
         e.AddAttribute("tool", "x", 4, 1);
         e.AddAttribute("x-a", "sendrecv", 3, 8);
         e.AddAttribute("tool", "y", 4, 1);
       },
       kNoName + kNoTime + "a=sendrecv\r\na=tool:x\r\na=x-a:sendrecv\r\na=tool:y\r\n"},
      {"a= removal by name, letter case counting",
       [](ISdpEncoder& e) {
         e.AddAttribute("tool", "x", 4, 1);
         e.AddAttribute("recvonly", nullptr, 8, 0);
         e.RemoveAttribute("tool");
         e.RemoveAttribute("RECVONLY");
         e.RemoveAttribute("absent");
         e.RemoveAttribute(nullptr);
       },
       kNoName + kNoTime + "a=recvonly\r\n"},
  };
  ExpectTexts(cases, sizeof(cases) / sizeof(cases[0]));
}

// The setters run in the exact reverse of the written order, from a= back to v=, with the origin
// address nearly last. It only has to be set before Encode, not before the other setters. No key
// method is set, so the k= line says clear.
TEST(EncoderSessionText, LineOrderIsFixed) {
  pxtest::EncoderPtr e = pxtest::MakeEncoder();
  e->AddAttribute("recvonly", nullptr, 8, 0);
  e->SetKeyData("k", 1);
  e->SetStartTime("0", 1);
  e->AddBandwidth("AS", "64", 2, 2);
  Connection(*e, 0, "224.2.1.1", 0, 0);
  e->AddPhone("1", 1);
  e->AddEmail("e", 1);
  e->SetUri("u", 1);
  e->SetSessionInformation("i", 1);
  e->SetSessionName("s", 1);
  e->SetOriginAddress("192.0.2.1", 9);
  e->SetVersion(0);
  EXPECT_EQ(
      pxtest::WithOrigin(*e, std::string(pxtest::kOriginLines) +
                                 "s=s\r\ni=i\r\nu=u\r\ne=e\r\np=1\r\nc=IN IP4 "
                                 "224.2.1.1\r\nb=AS:64\r\nt=0 0\r\nk=clear:k\r\na=recvonly\r\n"),
      pxtest::EncodeText(*e));
}

// No origin is set by the loop here, as its absence is one of the cases. The connection rows set a
// valid one themselves, so that the connection is the only thing left to make Encode return null.
TEST(EncoderSessionText, WhatCannotBeWrittenFailsTheGeneration) {
  const struct {
    const char* what;
    std::function<void(ISdpEncoder&)> build; // on a fresh encoder
  } cases[] = {
      {"no origin address", [](ISdpEncoder& e) { e.SetSessionName("Talk", 4); }},
      {"origin address refused", [](ISdpEncoder& e) { e.SetOriginAddress(nullptr, 0); }},
      {"connection address type 7",
       [](ISdpEncoder& e) {
         e.SetOriginAddress("192.0.2.1", 9);
         Connection(e, 7, "224.2.1.1", 0, 0);
       }},
      {"connection address type unset",
       [](ISdpEncoder& e) {
         e.SetOriginAddress("192.0.2.1", 9);
         e.SetConnectionNetType(0);
         // Network type 0 asks for the c= line, but no address type was chosen, so the generation
         // fails. Without the network type call the line would be left out and Encode would
         // succeed.
         e.SetConnectionAddress("224.2.1.1", 9);
       }},
      {"connection without address",
       [](ISdpEncoder& e) {
         e.SetOriginAddress("192.0.2.1", 9);
         e.SetConnectionNetType(0);
         e.SetConnectionAddrType(0);
       }},
      {"connection network type 7",
       [](ISdpEncoder& e) {
         e.SetOriginAddress("192.0.2.1", 9);
         Connection(e, 0, "224.2.1.1", 0, 0);
         // Type 7 fails the generation, while type 1, which an untouched connection has, only
         // leaves the line out.
         e.SetConnectionNetType(7);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    pxtest::EncoderPtr e = pxtest::MakeEncoder();
    c.build(*e);
    EXPECT_EQ(nullptr, e->Encode());
  }
}

// Encode hands out one decoder object that it updates on success. When a generation fails, that
// object keeps the last good text and its parsed state, so a pointer obtained earlier still gives
// valid answers.
TEST(EncoderSessionText, FailedGenerationKeepsTheLastText) {
  pxtest::EncoderPtr e = pxtest::MakeEncoder();
  e->SetOriginAddress("192.0.2.1", 9);
  Plexwood::NetworkStreaming::ISdpDecoder* d = e->Encode();
  ASSERT_NE(nullptr, d);
  const std::string first = pxtest::EncodeText(*e);
  EXPECT_EQ(d, e->Encode()); // the same object, no reference added
  EXPECT_EQ(first, pxtest::EncodeText(*e));

  Connection(*e, 7, "224.2.1.1", 0, 0);
  EXPECT_EQ(nullptr, e->Encode());
  uint32_t length = 0;
  // Read through the earlier pointer, because Encode now returns null and EncodeText would give
  // only "<no text>".
  const char* kept = d->GetSdpText(&length);
  ASSERT_NE(nullptr, kept);
  EXPECT_EQ(first, std::string(kept, length));
  EXPECT_TRUE(d->IsParsed());

  // Repairing the one bad field is enough: a failure leaves no lasting error in the encoder.
  e->SetConnectionAddrType(0);
  EXPECT_NE(nullptr, e->Encode());
}

TEST(EncoderSessionText, TextsLongerThanTheFirstBufferGrowIt) {
  // Must come before the encoder is made, so that the LiveBlocks check at the end counts from a
  // clean start.
  pxtest::ResetAllocHost();
  pxtest::EncoderPtr e = pxtest::MakeEncoder(pxtest::CountingGetRc);
  e->SetOriginAddress("192.0.2.1", 9);
  const std::string longName(300000, 'n');
  e->SetSessionName(longName.data(), static_cast<int32_t>(longName.size()));
  // Each line takes 35 bytes, 7 for "a=tool:", 26 letters and the line end, so 3000 of them add
  // 105000 bytes to the 300000 of the name.
  for (int i = 0; i < 3000; ++i)
    e->AddAttribute("tool", "abcdefghijklmnopqrstuvwxyz", 4, 26);
  std::string expected = std::string(pxtest::kOriginLines) + "s=" + longName + "\r\nt=0 0\r\n";
  for (int i = 0; i < 3000; ++i)
    expected += "a=tool:abcdefghijklmnopqrstuvwxyz\r\n";
  expected = pxtest::WithOrigin(*e, expected);
  // Twice: the second generation starts from a buffer sized by the first.
  EXPECT_EQ(expected, pxtest::EncodeText(*e));
  EXPECT_EQ(expected, pxtest::EncodeText(*e));
  // Only sizes are compared after this, since expected still holds the o= numbers of the earlier
  // text. The 300000 bytes of the name go and one space comes in.
  e->RemoveSessionName();
  // Without its name the s= line is "s= ".
  EXPECT_EQ(expected.size() - longName.size() + 1, pxtest::EncodeText(*e).size());
  // The encoder must be released before the count, or its own blocks would still be live.
  e.reset();
  EXPECT_EQ(0, pxtest::LiveBlocks());
}

} // namespace

namespace {

// A b= line set to a registered type (AS, CT, RS, RR) reports no type name,
// whatever name it had: it is written under the registered one.
TEST(EncoderBandwidth, RegisteredTypeDropsTheEarlierName) {
  pxtest::EncoderPtr e = pxtest::MakeEncoder();
  e->SetOriginAddress("192.0.2.1", 9);
  e->AddBandwidth("X-A", "5", 3, 1);
  // Changes the type of the existing X-A entry and keeps its value, so the line becomes b=AS:5.
  e->SetBandwidthType("AS", 2);
  Plexwood::NetworkStreaming::ISdpMediaInfoEncoder* m = e->AddMedia();
  ASSERT_NE(nullptr, m);
  m->AddAttribute("rtpmap", "96 H264/90000", 6, 13);
  m->AddBandwidth("TIAS", "64000", 4, 5);
  m->SetBandwidthType("ct", 2);
  Plexwood::NetworkStreaming::ISdpDecoder* d = e->Encode();
  ASSERT_NE(nullptr, d);
  EXPECT_EQ(2, d->GetBandwidthType());
  EXPECT_EQ(nullptr, d->GetBandwidthTypeName());
  int32_t value = 0, type = 0;
  // A non-null start value, so the null check below proves that the call wrote to name.
  const char* name = "unset";
  ASSERT_EQ(0, m->GetMediaInfo()->GetFirstBandwidth(&value, &type, &name));
  EXPECT_EQ(1, type);
  EXPECT_EQ(64000, value);
  EXPECT_EQ(nullptr, name);
  const std::string text = pxtest::EncodeText(*e);
  // The leading line end ties the match to a whole line.
  EXPECT_NE(std::string::npos, text.find("\r\nb=AS:5\r\n")) << text;
  EXPECT_NE(std::string::npos, text.find("\r\nb=CT:64000\r\n")) << text;
}

// On a text parsed on the encoder, the session a= pairs added go after the
// lines read, in call order, and removing them leaves the parsed lines be.
TEST(EncoderSessionText, AttributesAddedAfterAParseFollowItsLines) {
  const std::string text = "v=0\r\no=- 1 1 IN IP4 192.0.2.1\r\ns=x\r\nt=0 0\r\n"
                           "a=tool:a\r\na=recvonly\r\nm=audio 0 RTP/AVP 0\r\n";
  pxtest::EncoderPtr e = pxtest::MakeEncoder();
  // The address is needed only for the first Encode, which yields the decoder side. The parse then
  // replaces that description, which later Encode calls write out.
  e->SetOriginAddress("192.0.2.9", 9);
  Plexwood::NetworkStreaming::ISdpDecoder* side = e->Encode();
  ASSERT_NE(nullptr, side);
  ASSERT_TRUE(side->Parse(text.data(), static_cast<uint32_t>(text.size())));
  // The a= lines of the written text.
  const auto lines = [&] {
    const std::string written = pxtest::EncodeText(*e);
    const size_t from = written.find("\r\na=");
    const size_t to = written.find("\r\nm=");
    // Skipping 2 bytes drops the line end before the first a=, and the length to - from then
    // reaches just past the line end before m=. For the two parsed lines that is 10 + 12 = 22
    // bytes. A missing mark gives an empty string, which matches no step.
    return from == std::string::npos || to == std::string::npos
               ? std::string()
               : written.substr(from + 2, to - from);
  };
  // The steps build on each other on one encoder, so their order matters. RemoveAttribute takes
  // one pair per call: the third step removes the parsed tool:a, and the fourth needs a second
  // call to remove the added tool:b.
  const struct {
    const char* what;
    std::function<void(ISdpEncoder&)> change;
    const char* lines;
  } steps[] = {
      {"added after the parsed lines, in call order",
       [](ISdpEncoder& enc) {
         enc.AddAttribute("new", "v", 3, 1);
         enc.AddAttribute("tool", "b", 4, 1);
       },
       "a=tool:a\r\na=recvonly\r\na=new:v\r\na=tool:b\r\n"},
      {"an added pair removed", [](ISdpEncoder& enc) { enc.RemoveAttribute("new"); },
       "a=tool:a\r\na=recvonly\r\na=tool:b\r\n"},
      {"the parsed pair of a name goes first",
       [](ISdpEncoder& enc) { enc.RemoveAttribute("tool"); }, "a=recvonly\r\na=tool:b\r\n"},
      {"the added line emptied, then a new one at the end",
       [](ISdpEncoder& enc) {
         enc.RemoveAttribute("tool");
         enc.AddAttribute("last", nullptr, 4, 0);
       },
       "a=recvonly\r\na=last\r\n"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    step.change(*e);
    EXPECT_EQ(step.lines, lines());
  }
}

} // namespace
