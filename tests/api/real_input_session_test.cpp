// Session-level lines of real descriptions (gortsplib's per-codec fixtures,
// AES67 examples, SIP video offers, libwebrtc origins, repeat times at the
// edge of the 64-bit range), read through ISdpDecoder: one row per excerpt,
// with the values a host must get from it.
#include "api/decoder_test_util.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>

namespace {

using Plexwood::NetworkStreaming::ISdpDecoder;
using Plexwood::NetworkStreaming::ISdpMediaInfo;

// The brackets keep an empty text, "[]", apart from a null pointer, "null", and make blanks at
// either end visible, as in "[ \"y\"]". Many rows below depend on that difference.
std::string Str(const char* s) { return s ? "[" + std::string(s) + "]" : "null"; }

// The media count, and of each section its first rtpmap text.
std::string Sections(ISdpDecoder& d) {
  // The count comes first so that a line swallowed by the one before it shows up: had an unclosed
  // quote eaten the first m= line, "media 2" would read "media 1". A section without an rtpmap
  // adds "null", while "?" stands for a section that could not be fetched.
  std::string out = "media " + std::to_string(d.GetMediaCount());
  for (uint32_t i = 0; i < d.GetMediaCount(); ++i) {
    ISdpMediaInfo* m = d.GetMediaAt(i);
    out += " " + (m ? Str(m->GetRtpMapText()) : std::string("?"));
  }
  return out;
}

// Gives type, value and name in that order, or "none" when the query returns nonzero. The presets
// of -1 make a query that reports success without writing its results visible. The name separates
// three cases: null for b=AS:256 ("2 256 null"), the text for b=TIAS:64000 ("0 64000 [TIAS]") and
// an empty text for a b= line without a name ("0 0 []").
std::string SessionBandwidth(ISdpDecoder& d, uint32_t index) {
  int32_t value = -1;
  int32_t type = -1;
  const char* name = nullptr;
  if (d.GetBandwidthAt(index, &value, &type, &name) != 0) return "none";
  return std::to_string(type) + " " + std::to_string(value) + " " + Str(name);
}

std::string MediaBandwidth(ISdpDecoder& d, uint32_t index) {
  ISdpMediaInfo* m = d.GetMediaAt(0);
  int32_t value = -1;
  int32_t type = -1;
  const char* name = nullptr;
  if (!m || m->GetBandwidth(index, &value, &type, &name) != 0) return "none";
  int32_t firstValue = -1;
  int32_t firstType = -1;
  const char* firstName = nullptr;
  // GetFirstBandwidth must agree with GetBandwidth at index 0. Its return value is not looked at;
  // if it wrote nothing, its presets would differ from the values read above.
  m->GetFirstBandwidth(&firstValue, &firstType, &firstName);
  // The names are compared as pointers, not as texts, so both queries have to hand out the same
  // string and an equal copy counts as a difference. The check applies to index 0 alone, because
  // later b= lines are expected to differ from the first.
  const std::string first =
      index == 0 && (firstValue != value || firstType != type || firstName != name)
          ? " (first differs)"
          : "";
  return std::to_string(type) + " " + std::to_string(value) + " " + Str(name) + first;
}

// Interval, duration and offsets of r= line repeat of the first t= line.
std::string Repeat(ISdpDecoder& d, uint32_t repeat) {
  uint32_t count = 0;
  int64_t duration = 0;
  int64_t interval = 0;
  int64_t* offsets = nullptr;
  // The query returns the duration before the interval, but the result shows the interval first,
  // in the order of the r= line. On success the caller owns the offsets array; on failure the
  // function leaves without freeing anything.
  if (d.GetRepeat(0, repeat, &count, &duration, &interval, &offsets) != 0) return "none";
  // A unit is multiplied out to seconds, so 7d becomes 604800. 106751991167301d would be
  // 9223372036854806400 seconds, just above the largest signed 64-bit value, and so must come out
  // as 9223372036854775807 instead of wrapping to a negative number.
  std::string out = std::to_string(interval) + " " + std::to_string(duration);
  for (uint32_t i = 0; i < count; ++i)
    out += " " + std::to_string(offsets[i]);
  std::free(offsets); // the decoder of a null callback allocates with malloc
  return out;
}

std::string Zone(ISdpDecoder& d, uint32_t adjustment) {
  int64_t time = 0;
  int64_t offset = 0;
  int64_t adjusted = 0;
  if (d.GetZoneAdjustment(0, 0, adjustment, &time, &offset, &adjusted) != 0) return "none";
  // The third number is the time plus the offset. With the time already at 9223372036854775807, an
  // offset of -3600 gives 9223372036854772207, while one of 86400 would overflow and has to stay
  // at the maximum.
  return std::to_string(time) + " " + std::to_string(offset) + " " + std::to_string(adjusted);
}

// Joins the name and value pairs of one a= line with '|'. A count of zero or below gives an empty
// text. A value that was not set appears as null, which is how a bare name differs from a name
// with an empty value: the "y" cut off behind a ';' reads "[y]=null".
std::string Pairs(ISdpDecoder& d, uint32_t field) {
  std::string out;
  const int32_t count = d.GetAttributePairCount(field);
  for (int32_t i = 0; i < count; ++i) {
    const char* name = nullptr;
    const char* value = nullptr;
    d.GetAttributePair(field, static_cast<uint32_t>(i), &name, &value);
    out += (i ? "|" : "") + Str(name) + "=" + Str(value);
  }
  return out;
}

// One excerpt with its reader and the text that reader must return. Both texts are std::string
// because many rows build theirs by adding lines to a shared session head.
struct Row {
  const char* what;
  std::string text;
  // Runs after the parse has succeeded and returns a string of its own, so the result does not
  // depend on the decoder staying alive.
  std::function<std::string(ISdpDecoder&)> read;
  std::string expected;
};

TEST(RealInputSession, ExcerptsReadRight) {
  // Has neither an o= nor a t= line and ends its lines with a bare LF, and still must parse.
  const std::string kGortsplibH264 = "v=0\ns=\nm=video 0 RTP/AVP 96\na=rtpmap:96 H264/90000\n"
                                     "a=fmtp:96 packetization-mode=1; profile-level-id=64000C; "
                                     "sprop-parameter-sets=Z2QADKw7ULBLQgAAAwACAAADAD0I,aO48gA==\n";
  const std::string kAes67 = "v=0\no=- 1311738121 1311738121 IN IP4 192.0.2.1\n"
                             "c=IN IP4 233.252.0.1/64\ns=\nt=0 0\nm=audio 5004 RTP/AVP 96\n"
                             "a=rtpmap:96 L24/48000/2\na=sendonly\n"
                             "a=ts-refclk:ptp=IEEE1588-2008:39-A7-94-FF-FE-07-CB-D0:0\n"
                             "a=mediaclk:direct=0\n";
  // Ends with the t= line, so whatever a row appends still belongs to the session until an m= line
  // appears. The r= rows need this order, because Repeat asks for the repeats of the first t=
  // line.
  const std::string kSession = "v=0\r\no=- 1 1 IN IP4 192.0.2.1\r\ns=x\r\nt=0 0\r\n";
  const Row rows[] = {
      // Empty text lines are empty texts; the parse goes on.
      {"gortsplib: s= then LF keeps the section", kGortsplibH264,
       [](ISdpDecoder& d) { return Str(d.GetSessionName()) + " " + Sections(d); },
       "[] media 1 [96 H264/90000]"},
      {"AES67: s= between c= and t=", kAes67,
       [](ISdpDecoder& d) {
         // The address is expected without its "/64", and the sections after the empty s= line
         // show that reading went on past it.
         return Str(d.GetSessionName()) + " " + Str(d.GetConnectionAddress()) + " t" +
                std::to_string(d.GetStartTime()) + " " + Sections(d);
       },
       "[] [233.252.0.1] t0 media 1 [96 L24/48000/2]"},
      {"s= of one space (RFC 8866: no name)",
       "v=0\r\ns= \r\nt=0 0\r\nm=audio 0 RTP/AVP 0\r\na=rtpmap:0 PCMU/8000\r\n",
       [](ISdpDecoder& d) { return Str(d.GetSessionName()) + " " + Sections(d); },
       "[] media 1 [0 PCMU/8000]"},
      {"s= with CR LF", "v=0\r\ns=\r\nt=0 0\r\nm=audio 0 RTP/AVP 0\r\na=rtpmap:0 PCMU/8000\r\n",
       [](ISdpDecoder& d) { return Str(d.GetSessionName()) + " " + Sections(d); },
       "[] media 1 [0 PCMU/8000]"},
      {"empty i=, u=, e=, p= and a section's i=",
       "v=0\ni=\nu=\ne=\np=\ns=Talk\nm=audio 0 RTP/AVP 0\ni=\na=rtpmap:0 PCMU/8000\n",
       [](ISdpDecoder& d) {
         // A missing section gives "?" here, so it cannot be mistaken for a section whose i= text
         // is null.
         ISdpMediaInfo* m = d.GetMediaAt(0);
         return Str(d.GetInformation()) + Str(d.GetUri()) + Str(d.GetEmail(0)) +
                Str(d.GetPhone(0)) + Str(d.GetSessionName()) + " " +
                (m ? Str(m->GetInformation()) : "?") + " " + Sections(d);
       },
       "[][][][][Talk] [] media 1 [0 PCMU/8000]"},
      // Other bandwidth types keep their name and value (type 0).
      {"SIP video: session b=TIAS", kSession + "b=AS:256\r\nb=TIAS:64000\r\n",
       [](ISdpDecoder& d) { return SessionBandwidth(d, 0) + ", " + SessionBandwidth(d, 1); },
       "2 256 null, 0 64000 [TIAS]"},
      {"b=TIAS first: the first-line queries", kSession + "b=TIAS:64000\r\n",
       [](ISdpDecoder& d) {
         // These queries take no index and have to describe the first b= line even when its type
         // is one that reports 0.
         return std::to_string(d.GetBandwidthType()) + " " + std::to_string(d.GetBandwidthValue()) +
                " " + Str(d.GetBandwidthTypeName());
       },
       "0 64000 [TIAS]"},
      {"section b=TIAS and b=X-",
       kSession +
           "m=video 9 RTP/AVP 96\r\nb=TIAS:1000000\r\nb=X-YZ:5\r\na=rtpmap:96 H264/90000\r\n",
       [](ISdpDecoder& d) { return MediaBandwidth(d, 0) + ", " + MediaBandwidth(d, 1); },
       "0 1000000 [TIAS], 5 5 [X-YZ]"},
      // A quote opens a session value only after ':'.
      {"fmtp with a quoted parameter at session level",
       "v=0\r\na=fmtp:96 a=1;name=\"x y\";b=2\r\ns=Talk\r\nm=audio 0 RTP/AVP 96\r\n"
       "a=rtpmap:96 opus/48000/2\r\n",
       [](ISdpDecoder& d) {
         // The part before the first ';' stays whole as the value of fmtp, "96 a=1", and each
         // later part becomes a pair of its own. The quotes remain in the value: name reads "x y"
         // with both of them.
         return Pairs(d, 0) + " " + Str(d.GetSessionName()) + " " + Sections(d);
       },
       "[fmtp]=[96 a=1]|[name]=[\"x y\"]|[b]=[2] [Talk] media 1 [96 opus/48000/2]"},
      {"an unclosed quote after '=' swallows nothing",
       "v=0\r\na=fmtp:96 a=1;name=\"x y;b=2\r\ns=Talk\r\nm=audio 0 RTP/AVP 0\r\n",
       [](ISdpDecoder& d) {
         // Since the quote follows '=' and not ':', it is plain text and the next ';' still ends
         // the value. That leaves "x y with its single quote, then b as a pair of its own, and the
         // s= line behind it is read.
         return Pairs(d, 0) + " " + Str(d.GetSessionName()) + " " + Sections(d);
       },
       "[fmtp]=[96 a=1]|[name]=[\"x y]|[b]=[2] [Talk] media 1 null"},
      // No value runs past its line: a quote that does not close at the line
      // end is text, and the lines after it are read (QuickTime's
      // x-qt-text-* attributes, a tool name cut short).
      {"QuickTime: an unclosed quoted value after ':'",
       kSession + "a=x-qt-text-nam:\"Camera 1\r\nm=video 0 RTP/AVP 96\r\n"
                  "a=rtpmap:96 H264/90000\r\nm=audio 0 RTP/AVP 0\r\n",
       [](ISdpDecoder& d) { return Pairs(d, 0) + " " + Sections(d); },
       "[x-qt-text-nam]=[\"Camera 1] media 2 [96 H264/90000] null"},
      {"a=tool: quoted, unclosed, and then a closed one",
       kSession + "a=tool:\"quoted\r\na=x: \"y\"\r\nm=audio 0 RTP/AVP 0\r\n",
       [](ISdpDecoder& d) { return Pairs(d, 0) + " " + Pairs(d, 1) + " " + Sections(d); },
       "[tool]=[\"quoted] [x]=[ \"y\"] media 1 null"},
      {"fmtp: a quote closed at the line end keeps its ';', an open one does not",
       kSession + "a=fmtp:96 a=1;b:\"x;y\"\r\na=fmtp:97 a=1;b:\"x;y\r\n",
       [](ISdpDecoder& d) { return Pairs(d, 0) + " " + Pairs(d, 1); },
       "[fmtp]=[96 a=1]|[b]=[\"x;y\"] [fmtp]=[97 a=1]|[b]=[\"x]|[y]=null"},
      // A CR inside a text line is text, in every text line.
      {"a bare CR inside s=, i=, u=, e=, p=",
       "v=0\r\ns=s1\rs2\r\ni=i1\ri2\r\nu=u1\ru2\r\ne=e1\re2\r\np=p1\rp2\r\nt=0 0\r\n",
       [](ISdpDecoder& d) {
         return Str(d.GetSessionName()) + Str(d.GetInformation()) + Str(d.GetUri()) +
                Str(d.GetEmail(0)) + Str(d.GetPhone(0));
       },
       "[s1\rs2][i1\ri2][u1\ru2][e1\re2][p1\rp2]"},
      {"a bare CR inside a section's i=: the rest of the line is neither lost nor a line",
       kSession + "m=audio 0 RTP/AVP 0\r\ni=m1\rm=audio 1 RTP/AVP 0\r\na=x\r\n",
       [](ISdpDecoder& d) { return Str(d.GetMediaAt(0)->GetInformation()) + " " + Sections(d); },
       "[m1\rm=audio 1 RTP/AVP 0] media 1 null"},
      // A b= line without a type name has the name "", in a section too.
      {"b= and b=: without a name", kSession + "b=\r\nb=:64\r\n",
       [](ISdpDecoder& d) { return SessionBandwidth(d, 0) + ", " + SessionBandwidth(d, 1); },
       "0 0 [], 0 64 []"},
      {"gortsplib fuzz: a section's b= at the text's end",
       "v=0\nm=audio 0 AVP 0\nb=", [](ISdpDecoder& d) { return MediaBandwidth(d, 0); }, "0 0 []"},
      // Session k= lines are read as sections read theirs.
      {"pion: session k=prompt", "v=0\r\ns=x\r\nk=prompt\r\nt=0 0\r\n",
       [](ISdpDecoder& d) { return std::to_string(d.GetKeyMethod()) + " " + Str(d.GetKeyData()); },
       "3 []"},
      {"session k=clear with data", kSession + "k=clear:secret\r\nm=audio 0 RTP/AVP 0\r\n",
       [](ISdpDecoder& d) {
         return std::to_string(d.GetKeyMethod()) + " " + Str(d.GetKeyData()) + " " + Sections(d);
       },
       "0 [secret] media 1 null"},
      // 64-bit unsigned origin ids saturate the signed queries.
      {"libwebrtc: o= ids above 2^63 - 1",
       "v=0\r\no=- 18446744069414584320 18446462598732840960 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\n",
       [](ISdpDecoder& d) {
         // Both ids fit an unsigned 64-bit number but not a signed one. A plain cast would turn
         // 18446744069414584320 into -4294967296, so the signed queries must return
         // 9223372036854775807.
         return std::to_string(d.GetOriginSessionId()) + " " +
                std::to_string(d.GetOriginSessionVersion()) + " " + Str(d.GetOriginAddress());
       },
       "9223372036854775807 9223372036854775807 [127.0.0.1]"},
      // Typed times saturate as numbers without a unit do.
      {"r= interval beyond the 64-bit range", kSession + "r=106751991167301d 1d 0\r\n",
       [](ISdpDecoder& d) { return Repeat(d, 0); }, "9223372036854775807 86400 0"},
      {"r= with 20 digits and a unit, both signs",
       kSession + "r=99999999999999999999d -99999999999999999999d 7d\r\n",
       [](ISdpDecoder& d) { return Repeat(d, 0); },
       "9223372036854775807 -9223372036854775808 604800"},
      {"z= offsets and sums", kSession + "z=99999999999999999999d -1h 9223372036854775807 1d\r\n",
       [](ISdpDecoder& d) { return Zone(d, 0) + ", " + Zone(d, 1); },
       "9223372036854775807 -3600 9223372036854772207, "
       "9223372036854775807 86400 9223372036854775807"},
      {"t= with 20 digits", "v=0\r\nt=99999999999999999999 -99999999999999999999\r\n",
       [](ISdpDecoder& d) {
         // Both limits are checked at once: twenty nines go to the largest signed 64-bit value,
         // and the same digits with a minus sign go to the smallest.
         return std::to_string(d.GetStartTime()) + " " + std::to_string(d.GetStopTime());
       },
       "9223372036854775807 -9223372036854775808"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // A new decoder for each row keeps lines read from one excerpt out of the results of the next.
    pxtest::DecoderPtr d = pxtest::MakeDecoder();
    // A failed parse ends the whole test here, so the remaining rows do not run and no reader
    // queries a decoder without a description. A wrong value below is just recorded, and the loop
    // goes on to the next row.
    ASSERT_TRUE(pxtest::ParseText(*d, row.text));
    EXPECT_EQ(row.expected, row.read(*d));
  }
}

} // namespace
