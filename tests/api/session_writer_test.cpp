// The session lines of a description parsed on an encoder (the gateway's
// course: Parse through the decoder side, maybe a change, Encode): what was
// read and not changed comes back as read, but for CR LF line ends and typed
// times in seconds; the s= and t= lines are always there; a change writes the
// value set.
#include "api/decoder_test_util.h"
#include "api/encoder_test_util.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using Plexwood::NetworkStreaming::ISdpDecoder;
using Plexwood::NetworkStreaming::ISdpEncoder;

// text parsed on a fresh encoder, change applied, then encoded.
std::string Rewrite(const std::string& text, const std::function<void(ISdpEncoder&)>& change) {
  pxtest::EncoderPtr e = pxtest::MakeEncoder();
  e->SetOriginAddress("192.0.2.9", 9);
  ISdpDecoder* side = e->Encode();
  if (!side || !pxtest::ParseText(*side, text)) return "<no parse>";
  if (change) change(*e);
  return pxtest::EncodeText(*e);
}

// Every session line the session writer writes, in the order of RFC 8866,
// each in a form the reader keeps whole.
const std::string kEverySessionLine =
    "v=0\r\n"
    "o=jdoe 18446744069414584320 18446462598732840960 IN IP4 10.47.16.5\r\n"
    "s=SDP Seminar\r\n"
    "i=A Seminar on the session description protocol\r\n"
    "u=http://www.example.com/seminars/sdp.pdf\r\n"
    "e=j.doe@example.com (Jane Doe)\r\n"
    "p=+1 617 555-6011\r\n"
    "c=IN IP4 224.2.17.12/127\r\n"
    "b=AS:256\r\n"
    "b=TIAS:64000\r\n"
    "b=X-YZ:5\r\n"
    "t=2873397496 2873404696\r\n"
    "r=604800 3600 0 90000\r\n"
    "z=2882844526 -3600 2898848070 0\r\n"
    "t=0 0\r\n"
    "k=prompt\r\n"
    "a=recvonly\r\n"
    "a=tool:x y\r\n";

struct Row {
  const char* what;
  std::string text;
  std::function<void(ISdpEncoder&)> change; // may be empty
  std::string written;
};

TEST(SessionWriter, ParsedLinesComeBackAsRead) {
  const std::string kMedia = "m=audio 0 RTP/AVP 0\r\na=rtpmap:0 PCMU/8000\r\n";
  const Row rows[] = {
      {"every session line, nothing changed", kEverySessionLine, nullptr, kEverySessionLine},
      {"LF line ends come back as CR LF",
       "v=0\no=- 1 2 IN IP4 192.0.2.1\ns=x\nb=TIAS:64000\nt=0 0\nk=clear:abc\n", nullptr,
       "v=0\r\no=- 1 2 IN IP4 192.0.2.1\r\ns=x\r\nb=TIAS:64000\r\nt=0 0\r\nk=clear:abc\r\n"},
      // Times: every t= line with its r= and then its z= lines, in seconds.
      {"typed times in seconds, z= after the r= lines of its t=",
       "v=0\r\no=- 1 2 IN IP4 192.0.2.1\r\ns=x\r\nt=3034423619 3042462419\r\n"
       "z=2882844526 -1h 2898848070 0\r\nr=7d 1h 0 25h\r\nr=1d 30m\r\nt=1 2\r\nr=10 20 30\r\n",
       nullptr,
       "v=0\r\no=- 1 2 IN IP4 192.0.2.1\r\ns=x\r\nt=3034423619 3042462419\r\n"
       "r=604800 3600 0 90000\r\nr=86400 1800\r\nz=2882844526 -3600 2898848070 0\r\n"
       "t=1 2\r\nr=10 20 30\r\n"},
      {"typed times that saturate are written saturated",
       "v=0\r\no=- 1 2 IN IP4 192.0.2.1\r\ns=x\r\nt=0 0\r\nr=106751991167301d 1d 0\r\n", nullptr,
       "v=0\r\no=- 1 2 IN IP4 192.0.2.1\r\ns=x\r\nt=0 0\r\nr=9223372036854775807 86400 0\r\n"},
      {"an odd z= count gets its offset 0",
       "v=0\r\no=- 1 2 IN IP4 h\r\ns=x\r\nt=0 0\r\nz=5 1h 7\r\n", nullptr,
       "v=0\r\no=- 1 2 IN IP4 h\r\ns=x\r\nt=0 0\r\nz=5 3600 7 0\r\n"},
      {"t= numbers as read, negative ones too", "v=0\r\no=- 1 2 IN IP4 h\r\ns=x\r\nt=-5 -1\r\n",
       nullptr, "v=0\r\no=- 1 2 IN IP4 h\r\ns=x\r\nt=-5 -1\r\n"},
      // The lines every description must have.
      {"gortsplib: an empty s= and no t=", "v=0\ns=\n" + std::string("o=- 1 2 IN IP4 h\n") + kMedia,
       nullptr, "v=0\r\no=- 1 2 IN IP4 h\r\ns= \r\nt=0 0\r\n" + kMedia},
      {"no s= at all", "v=0\r\no=- 1 2 IN IP4 h\r\nt=1 2\r\n", nullptr,
       "v=0\r\no=- 1 2 IN IP4 h\r\ns= \r\nt=1 2\r\n"},
      {"s= of one space stays one space", "v=0\r\no=- 1 2 IN IP4 h\r\ns= \r\nt=0 0\r\n", nullptr,
       "v=0\r\no=- 1 2 IN IP4 h\r\ns= \r\nt=0 0\r\n"},
      {"removed name and an empty i=, u=, e=",
       "v=0\r\no=- 1 2 IN IP4 h\r\ns=Talk\r\ni=\r\nu=\r\ne=\r\nt=0 0\r\n",
       [](ISdpEncoder& e) {
         e.RemoveSessionName();
         e.SetOriginSessionVersion(2);
       },
       "v=0\r\no=- 1 2 IN IP4 h\r\ns= \r\ni=\r\nu=\r\ne=\r\nt=0 0\r\n"},
      // Origin digits as read until a number is set.
      {"a renewed version is written from its number, the id stays as read",
       "v=0\r\no=- 18446744069414584320 18446462598732840960 IN IP4 h\r\ns=x\r\nt=0 0\r\n",
       [](ISdpEncoder& e) { e.SetOriginSessionVersion(7); },
       "v=0\r\no=- 18446744069414584320 7 IN IP4 h\r\ns=x\r\nt=0 0\r\n"},
      {"a set id is written from its number",
       "v=0\r\no=- 00018446744069414584320 1 IN IP4 h\r\ns=x\r\nt=0 0\r\n",
       [](ISdpEncoder& e) {
         e.SetOriginSessionId(42);
         e.SetOriginSessionVersion(1);
       },
       "v=0\r\no=- 42 1 IN IP4 h\r\ns=x\r\nt=0 0\r\n"},
      {"ids that are no decimal numbers as read (the queries give 0 and 1698210484)",
       "v=0\r\no=jdoe 0xAC4EC96E 1698210484.879535 IN IP4 h\r\ns=x\r\nt=0 0\r\n", nullptr,
       "v=0\r\no=jdoe 0xAC4EC96E 1698210484.879535 IN IP4 h\r\ns=x\r\nt=0 0\r\n"},
      {"o= lines of other than six tokens as read (TP-Link cameras send seven)",
       "v=0\r\no=- 14665860 31787219 1 IN IP4 192.168.1.102\r\ns=x\r\nt=0 0\r\n", nullptr,
       "v=0\r\no=- 14665860 31787219 1 IN IP4 192.168.1.102\r\ns=x\r\nt=0 0\r\n"},
      {"an o= line with an empty token as read", "v=0\no=-  1 IN IP4 h\ns=x\nt=0 0\n", nullptr,
       "v=0\r\no=-  1 IN IP4 h\r\ns=x\r\nt=0 0\r\n"},
      {"changed, the o= line is written from its parts: an empty id token from its number",
       "v=0\r\no=-  1 IN IP4 h\r\ns=x\r\nt=0 0\r\n",
       [](ISdpEncoder& e) { e.SetOriginSessionVersion(1); },
       "v=0\r\no=- 0 1 IN IP4 h\r\ns=x\r\nt=0 0\r\n"},
      {"changed, an o= line of seven tokens gives its six, the user name of two words joined",
       "v=0\r\no=- 14665860 31787219 1 IN IP4 192.168.1.102\r\ns=x\r\nt=0 0\r\n",
       [](ISdpEncoder& e) { e.SetOriginSessionVersion(31787220); },
       "v=0\r\no=-_14665860 31787219 31787220 IN IP4 192.168.1.102\r\ns=x\r\nt=0 0\r\n"},
      // k= as read until a setter changes the key.
      {"k= method and data changed", "v=0\r\no=- 1 2 IN IP4 h\r\ns=x\r\nt=0 0\r\nk=Prompt\r\n",
       [](ISdpEncoder& e) {
         e.SetKeyData("abc", 3);
         e.SetOriginSessionVersion(2);
       },
       "v=0\r\no=- 1 2 IN IP4 h\r\ns=x\r\nt=0 0\r\nk=prompt:abc\r\n"},
      {"k= with an unknown method as read", "v=0\r\no=- 1 2 IN IP4 h\r\ns=x\r\nk=foo:bar\r\n",
       nullptr, "v=0\r\no=- 1 2 IN IP4 h\r\ns=x\r\nt=0 0\r\nk=foo:bar\r\n"},
      // No value runs past its line, so a quote left open is written as read
      // and reads back the same, the sections after it too.
      {"an unclosed quoted session value",
       "v=0\r\no=- 1 2 IN IP4 h\r\ns=x\r\nt=0 0\r\na=x-qt-text-nam:\"Camera 1\r\n"
       "a=tool:\"a\" b\r\n" +
           kMedia,
       nullptr,
       "v=0\r\no=- 1 2 IN IP4 h\r\ns=x\r\nt=0 0\r\na=x-qt-text-nam:\"Camera 1\r\n"
       "a=tool:\"a\" b\r\n" +
           kMedia},
      {"a quoted value cut by a NUL is written to the NUL and still ends at its line",
       "v=0\r\no=- 1 2 IN IP4 h\r\ns=x\r\nt=0 0\r\n" +
           std::string("a=mpeg4-iod: \"data:application/mpeg4-iod;base64,AAAzo\0\0AA==\"\r\n", 62) +
           kMedia,
       nullptr,
       "v=0\r\no=- 1 2 IN IP4 h\r\ns=x\r\nt=0 0\r\n"
       "a=mpeg4-iod: \"data:application/mpeg4-iod;base64,AAAzo\r\n" +
           kMedia},
      {"a CR inside text lines is kept",
       "v=0\r\no=- 1 2 IN IP4 h\r\ns=s1\rs2\r\ni=i1\ri2\r\n"
       "u=u1\ru2\r\ne=e1\re2\r\np=p1\rp2\r\nt=0 0\r\n",
       nullptr,
       "v=0\r\no=- 1 2 IN IP4 h\r\ns=s1\rs2\r\ni=i1\ri2\r\nu=u1\ru2\r\ne=e1\re2\r\n"
       "p=p1\rp2\r\nt=0 0\r\n"},
      {"b= lines without a type name, session and section, as b=:<value>",
       "v=0\r\no=- 1 2 IN IP4 h\r\ns=x\r\nb=\r\nb=:64\r\nt=0 0\r\nm=audio 0 RTP/AVP 0\r\n"
       "b=\r\nb=:7\r\na=rtpmap:0 PCMU/8000\r\n",
       nullptr,
       "v=0\r\no=- 1 2 IN IP4 h\r\ns=x\r\nb=:0\r\nb=:64\r\nt=0 0\r\nm=audio 0 RTP/AVP 0\r\n"
       "b=:0\r\nb=:7\r\na=rtpmap:0 PCMU/8000\r\n"},
      {"bare a= lines, session and section, at their places",
       "v=0\r\no=- 1 2 IN IP4 h\r\ns=x\r\nt=0 0\r\na=\r\na=:x\r\nm=audio 0 RTP/AVP 0\r\na=\n"
       "a=rtpmap:0 PCMU/8000\r\n",
       nullptr,
       "v=0\r\no=- 1 2 IN IP4 h\r\ns=x\r\nt=0 0\r\na=\r\na=:x\r\nm=audio 0 RTP/AVP 0\r\na=\r\n"
       "a=rtpmap:0 PCMU/8000\r\n"},
      // A section's b= and k= lines go through the same writers.
      {"a section's b=TIAS and k=prompt",
       "v=0\r\no=- 1 2 IN IP4 h\r\ns=x\r\nt=0 0\r\nm=audio 0 RTP/AVP 0\r\nb=TIAS:64000\r\n"
       "k=prompt\r\na=rtpmap:0 PCMU/8000\r\n",
       nullptr,
       "v=0\r\no=- 1 2 IN IP4 h\r\ns=x\r\nt=0 0\r\nm=audio 0 RTP/AVP 0\r\nb=TIAS:64000\r\n"
       "k=prompt\r\na=rtpmap:0 PCMU/8000\r\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string written = Rewrite(row.text, row.change);
    EXPECT_EQ(row.written, written);
    // What was written reads back, and is written again the same way.
    EXPECT_EQ(written, Rewrite(written, nullptr));
  }
}

TEST(SessionWriter, BuiltTimesAndNames) {
  const struct {
    const char* what;
    std::function<void(ISdpEncoder&)> build; // after SetOriginAddress("192.0.2.1")
    std::string after;                       // the lines after v= and o=
  } rows[] = {
      {"nothing set", [](ISdpEncoder&) {}, "s= \r\nt=0 0\r\n"},
      {"a start time alone gets the stop 0 (no end)",
       [](ISdpEncoder& e) { e.SetStartTime("3034423619", 10); }, "s= \r\nt=3034423619 0\r\n"},
      {"a stop time alone leaves the start unset: t=0 0",
       [](ISdpEncoder& e) { e.SetStopTime("9", 1); }, "s= \r\nt=0 0\r\n"},
      {"a name, then removed",
       [](ISdpEncoder& e) {
         e.SetSessionName("Talk", 4);
         e.RemoveSessionName();
         e.SetStartTime("1", 1);
         e.SetStopTime("2", 1);
       },
       "s= \r\nt=1 2\r\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    pxtest::EncoderPtr e = pxtest::MakeEncoder();
    e->SetOriginAddress("192.0.2.1", 9);
    row.build(*e);
    const std::string written = pxtest::EncodeText(*e);
    EXPECT_EQ(pxtest::WithOrigin(*e, std::string(pxtest::kOriginLines) + row.after), written);
    // A reader takes what was written.
    pxtest::DecoderPtr back = pxtest::MakeDecoder();
    EXPECT_TRUE(pxtest::ParseText(*back, written));
  }
}

} // namespace
