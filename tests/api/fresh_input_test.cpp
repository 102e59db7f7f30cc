// Descriptions written for these tests from the RFCs and the
// way real peers fill them in, and descriptions as cameras, gateways, media
// servers and RFC examples give them (tests/fixtures/fresh, SOURCES.md
// there): SIP phones and gateways, WebRTC browsers, RTSP cameras, AES67 and
// ST 2110 senders. For each, the values a host acts on, then the gateway's
// path: parsed on an encoder and written unchanged, every line comes back but
// for the named normalisations, and the written text reads back the same.
#include "support/corpus.h"

#include <gtest/gtest.h>

#include <px_parser_sdp.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using Plexwood::NetworkStreaming::ISdpDecoder;
using Plexwood::NetworkStreaming::ISdpMediaInfo;
using Plexwood::NetworkStreaming::ISdpMediaRtpMap;
using Values = std::map<std::string, std::string>;

// A null pointer prints as bare null and a string in quotes, so an absent value and an empty one
// stay apart: an empty s= line gives "" with its quotes. Quotes inside the string are not escaped,
// which is why a name that itself holds quotes shows them doubled up at its end in the expected
// rows.
std::string Text(const char* s) { return s ? std::string("\"") + s + "\"" : "null"; }
// Widening to int64_t first makes small integer types print as numbers and not as characters, so a
// payload type of 255 comes out as the text 255. It also holds the saturated ids,
// 9223372036854775807, without loss.
std::string Num(int64_t v) { return std::to_string(v); }

void Append(std::string& out, const std::string& item, const char* sep = " ") {
  // The separator goes in only when something is already there, so a list never starts with one.
  // An empty first item leaves the text empty, and the next item then follows without a separator.
  out += (out.empty() ? "" : sep) + item;
}

// One b= line: "<type>:<name or ->=<value>".
std::string Bandwidth(int32_t type, const char* name, int32_t value) {
  // A null name becomes "-", so a bandwidth without a name reads 2:-=1024 while one reported with
  // a name reads 0:TIAS=1024000. The type number stays in the text, so a change of type shows even
  // when name and value agree.
  return Num(type) + ":" + (name ? name : "-") + "=" + Num(value);
}

// The pairs of one a= line: "name[=value];..." (a pair without value shows
// no '='). fmtp lines give their format parameters as pairs of their own.
template <class Source> std::string Pairs(Source& s, uint32_t field) {
  std::string out;
  const char* name = nullptr;
  const char* value = nullptr;
  // The first non-zero result ends the line. The pointers are turned into std::string in the same
  // round, before the next call sets them again. For "a=fmtp:98 octet-align=1; mode-set=0,1,2" the
  // pairs come out as fmtp=98;octet-align=1;mode-set=0,1,2: the payload type is the value of the
  // first pair and the parameters follow.
  for (uint32_t p = 0; s.GetAttributePair(field, p, &name, &value) == 0; ++p)
    Append(out, std::string(name) + (value ? std::string("=") + value : ""), ";");
  return out;
}

// Every value the queries report, keyed by what it is: "name", "origin",
// "m1.formats"... The rows below look at the keys that matter for their item;
// the write-back check compares all of them.
Values Collect(ISdpDecoder& d) {
  // Everything is copied into strings here, so the map outlives the decoder it was read from. Most
  // keys are set even when their value is empty; only the r and z keys are left out when there is
  // nothing to report, so a row that names one of those also requires it to exist.
  Values v;
  v["version"] = Num(d.GetVersion());
  v["origin"] = Text(d.GetOriginUserName()) + " " + Num(d.GetOriginSessionId()) + " " +
                Num(d.GetOriginSessionVersion()) + " " + Num(d.GetOriginNetType()) + " " +
                Num(d.GetOriginAddrType()) + " " + Text(d.GetOriginAddress());
  v["name"] = Text(d.GetSessionName());
  v["info"] = Text(d.GetInformation());
  v["uri"] = Text(d.GetUri());
  std::string list;
  // These lists have no count to ask for; the first null ends them. The same string is used for
  // each list in turn, so it must be cleared before the next one or the entries would run on into
  // the wrong key.
  for (uint32_t i = 0; d.GetEmail(i); ++i)
    Append(list, Text(d.GetEmail(i)));
  v["emails"] = list;
  list.clear();
  for (uint32_t i = 0; d.GetPhone(i); ++i)
    Append(list, Text(d.GetPhone(i)));
  v["phones"] = list;
  v["c"] = Text(d.GetConnectionAddress()) + " " + Num(d.GetConnectionAddrType()) + " ttl " +
           Num(d.GetConnectionTtl()) + " n " + Num(d.GetConnectionNumAddresses());
  list.clear();
  // These three are filled again by the bandwidth loop of each section further down. That works
  // because every use there follows a successful call in the same round.
  int32_t value = 0, type = 0;
  const char* name = nullptr;
  for (uint32_t i = 0; d.GetBandwidthAt(i, &value, &type, &name) == 0; ++i)
    Append(list, Bandwidth(type, name, value));
  v["b"] = list;
  v["t"] = Num(d.GetStartTime()) + " " + Num(d.GetStopTime());
  // The loop over the t= lines has no end condition of its own: the code left in rc by the repeat
  // loop decides whether to go on. A change to the inner loop must therefore keep the last result
  // in rc.
  for (uint32_t t = 0;; ++t) {
    std::string repeats;
    uint32_t r = 0;
    int32_t rc = 0;
    for (;; ++r) {
      // Count and pointer start fresh in every round, so an array freed in the round before is
      // never reached through an old pointer.
      uint32_t count = 0;
      int64_t active = 0, interval = 0;
      int64_t* offsets = nullptr;
      rc = d.GetRepeat(t, r, &count, &active, &interval, &offsets);
      // Leaving before the free is intended: the offsets are used and released only after a
      // successful call.
      if (rc != 0) break;
      // The interval is printed before the active time although the call hands them over the other
      // way round, so the text follows the r= line. "r=7d 1h 0 25h" becomes 604800 3600 0 90000: 7
      // x 86400, 1 x 3600, then the offsets 0 and 25 x 3600.
      std::string one = Num(interval) + " " + Num(active);
      for (uint32_t o = 0; o < count; ++o)
        one += " " + Num(offsets[o]);
      // The caller owns the offsets array and gives it back with std::free, not delete. This has
      // to stay after the loop that copies the numbers out.
      std::free(offsets);
      Append(repeats, one, " | ");
    }
    // Only -1 and -2 end the walk over the t= lines. Another non-zero code means just that this t=
    // has no further repeats, so its zones are read next and the following t= is tried. Breaking
    // on every non-zero code would stop after the first t= line.
    if (rc == -2 || rc == -1) break;
    // The number in the key is the index of the t= line, not of the r= line. Several repeats of
    // one t= share a key, joined with a bar: r0 can hold 604800 3600 0 90000 twice.
    if (!repeats.empty()) v["r" + Num(t)] = repeats;
    std::string zones;
    for (uint32_t z = 0;; ++z) {
      std::string one;
      int64_t at = 0, offset = 0, adjusted = 0;
      // Each adjustment gives three numbers: the time as written, the offset, and the time with
      // the offset applied. With an offset of -1h, 2882844526 gives 2882844526 -3600 2882840926;
      // an offset of 0 repeats the time, as in 2898848070 0 2898848070.
      for (uint32_t a = 0; d.GetZoneAdjustment(t, z, a, &at, &offset, &adjusted) == 0; ++a)
        Append(one, Num(at) + " " + Num(offset) + " " + Num(adjusted));
      // An index that yields no adjustment marks the end of the zones for this t= line. Without
      // this test the loop would not end, as it has no bound of its own.
      if (one.empty()) break;
      Append(zones, one, " | ");
    }
    if (!zones.empty()) v["z" + Num(t)] = zones;
  }
  // The method number comes first and the data after it in quotes, so a key method without data
  // still shows: 3 "" is a k= line that carries only its method.
  v["k"] = Num(d.GetKeyMethod()) + " " + Text(d.GetKeyData());
  list.clear();
  // Only a negative count ends the lines. A count of zero is a line without pairs and must not
  // stop the walk, or the attributes after it would go unchecked. The lines are joined with a
  // newline because attribute values can themselves hold spaces, semicolons and bars.
  for (uint32_t f = 0; d.GetAttributePairCount(f) >= 0; ++f)
    Append(list, Pairs(d, f), "\n");
  v["a"] = list;
  v["media"] = Num(d.GetMediaCount());
  for (uint32_t i = 0; i < d.GetMediaCount(); ++i) {
    // The section is used without a null check, so the loop depends on GetMediaAt giving one for
    // every index below GetMediaCount.
    ISdpMediaInfo& m = *d.GetMediaAt(i);
    // Keys of a section start with its position, counted from 0: the formats of the second m= line
    // are under m1.formats.
    const std::string at = "m" + Num(i) + ".";
    // The fields are media type, port/number of ports, protocol text, then transport, profile and
    // lower transport as numbers. The protocol is kept as text as well because different protocols
    // can share the same three numbers: "RTP/AVP" and "UDP/TLS/RTP/SAVPF" both end in 0 0 0 in the
    // rows, and only the text tells them apart.
    v[at + "line"] = Num(m.GetMediaType()) + " " + Num(m.GetPort()) + "/" + Num(m.GetNumPorts()) +
                     " " + Text(m.GetProtocolText()) + " " + Num(m.GetTransport()) + " " +
                     Num(m.GetProfile()) + " " + Num(m.GetLowerTransport());
    // The two lists run in step, one entry per format: the text as reported and its number. A
    // format that is no number, such as t38 or *, has -1 in the second list, while 5000 on a
    // DTLS/SCTP line appears as 5000 in both.
    std::string texts, numbers;
    for (uint32_t f = 0; f < m.GetFormatCount(); ++f) {
      Append(texts, m.GetFormatText(f));
      Append(numbers, Num(m.GetFormat(f)));
    }
    v[at + "formats"] = texts;
    v[at + "values"] = numbers;
    // This is its own query and need not equal the first entry of the formats list: with formats 0
    // 96 97 a row expects 96. Where the only format is a word, such as t38, the rows expect 255
    // here and for the encoding.
    v[at + "first"] = Num(m.GetFirstPayloadType());
    v[at + "encoding"] = Num(m.GetEncodingId());
    std::string maps;
    // A null map ends the list. Each entry reads payload type:encoding:clock rate:channels, so
    // "rtpmap=97 L16/48000/8" is 97:10:48000:8. Channels are 0 where a line such as "rtpmap=101
    // telephone-event/8000" names none. A section with static payload types and no rtpmap line
    // gives an empty text.
    for (uint32_t r = 0; ISdpMediaRtpMap* map = m.GetRtpMap(r); ++r)
      Append(maps, Num(map->GetPayloadType()) + ":" + Num(map->GetEncodingId()) + ":" +
                       Num(map->GetClockRate()) + ":" + Num(map->GetChannels()));
    v[at + "rtpmaps"] = maps;
    std::string fmtp, attrs;
    // Each line goes into the full list, and an fmtp line also into a list of its own, so a row
    // can check format parameters without spelling out every other attribute of the section.
    for (uint32_t f = 0; m.GetAttributePairCount(f) >= 0; ++f) {
      const std::string pairs = Pairs(m, f);
      Append(attrs, pairs, "\n");
      // The '=' is part of the match, so an attribute whose name merely starts with fmtp is not
      // taken for one. compare is given at most five characters and copes with shorter texts, an
      // empty one included.
      if (pairs.compare(0, 5, "fmtp=") == 0) Append(fmtp, pairs, " | ");
    }
    v[at + "fmtp"] = fmtp;
    v[at + "a"] = attrs;
    // The list still holds the attributes or bandwidths from an earlier use, so it has to be
    // emptied for each section.
    list.clear();
    for (uint32_t b = 0; m.GetBandwidth(b, &value, &type, &name) == 0; ++b)
      Append(list, Bandwidth(type, name, value));
    v[at + "b"] = list;
    v[at + "c"] = Text(m.GetConnectionAddress()) + " " + Num(m.GetConnectionAddrType()) + " ttl " +
                  Num(m.GetConnectionTtl()) + " n " + Num(m.GetConnectionNumAddresses());
    // Both start at values that stand for no key, and method is read only after GetKey has
    // returned 0. The word none keeps a section without a key apart from one with method 0, whose
    // text starts with 0.
    const char* keyData = nullptr;
    int32_t method = -1;
    v[at + "k"] = m.GetKey(&keyData, &method) == 0 ? Num(method) + " " + Text(keyData) : "none";
    v[at + "info"] = Text(m.GetInformation());
    v[at + "track"] = Num(m.GetTrackId());
    // Length starts at 0, so if there is no configuration the loop below does not run and the
    // pointer is not touched, whatever it is.
    uint32_t length = 0;
    // For H.264 the bytes are the decoded parameter sets, each after 00000001. The sets
    // Z0IACpZTBYmI and aMljiA== decode to 6742000a9653058988 and 68c96388, so the row expects
    // 00000001, the first set, 00000001 and the second set in one run. For AAC they are the config
    // value itself: config=11B0 is expected as 11b0.
    const uint8_t* config = m.GetCodecConfig(&length);
    std::string hex;
    for (uint32_t b = 0; b < length; ++b) {
      // Two hex digits and the terminating zero; a byte never needs more. The format writes lower
      // case and keeps a leading zero, so expected rows must be lower case even where the fixture
      // has upper case.
      char two[3];
      std::snprintf(two, sizeof two, "%02x", config[b]);
      hex += two;
    }
    v[at + "config"] = hex;
  }
  return v;
}

// One row of the table: a fixture, the values worth checking for it, and the lines that may differ
// when it is written back. Values that are not listed are not compared with fixed texts, but the
// write-back test still compares them between the two parses.
struct FreshCase {
  const char* file; // under tests/fixtures/fresh
  // The first of each pair must be a key that Collect sets, spelled the same, and the second is
  // the exact text it builds, quotes included. A misspelled key fails the test, so it cannot pass
  // unnoticed.
  std::vector<std::pair<const char*, std::string>> values;
  // Lines the writer changes, each as read and as written; every other line
  // comes back as read, in its place (the writer puts the line types of the
  // session and of each section in its own order, see InWriterOrder).
  std::vector<std::pair<const char*, const char*>> normalised;
};

// What Text prints for an empty string, used for i= as well as s=. An empty s= line is written as
// "s= " with a space, and that form must read back as empty too, or the comparison of the two
// parses would fail.
const char* const kNoName = "\"\"";

// The table that all three tests walk, so a new row is at once checked for its values, its
// write-back and its port edit. Lines in the normalised part are whole lines with their type
// letter and any trailing blank. A fixture whose lines all come back as read has an empty list
// there.
const std::vector<FreshCase>& Cases() {
  // Built on the first call and then kept, so the returned reference stays valid for the whole
  // run. For the saturating row: 106751991167301 days x 86400 is 9223372036854806400, just above
  // the largest int64_t, 9223372036854775807, so that limit is expected; one day less would still
  // fit.
  static const std::vector<FreshCase> cases = {
      {"rfc8866-section5-offer.sdp",
       {{"origin", "\"jdoe\" 3724394400 3724394405 0 0 \"198.51.100.1\""},
        {"name", "\"Call to John Smith\""},
        {"phones", "\"+1 617 555-6011\""},
        {"media", "3"},
        {"m1.encoding", "0"},
        {"m2.c", "\"2001:db8::2\" 1 ttl 0 n 0"},
        {"m2.rtpmaps", "99:115:90000:0"}},
       {}},
      {"rfc4566-seminar-repeats.sdp",
       {{"c", "\"224.2.17.12\" 0 ttl 127 n 0"},
        {"b", "1:-=256"},
        {"t", "2873397496 2873404696"},
        {"r0", "604800 3600 0 90000 | 604800 3600 0 90000"},
        {"z0", "2882844526 -3600 2882840926 2898848070 0 2898848070"},
        {"k", "3 \"\""},
        {"a", "recvonly"},
        {"media", "2"}},
       {{"r=7d 1h 0 25h", "r=604800 3600 0 90000"},
        {"z=2882844526 -1h 2898848070 0", "z=2882844526 -3600 2898848070 0"}}},
      {"rfc3264-offer.sdp",
       {{"name", kNoName},
        {"c", "\"host.atlanta.example.com\" 0 ttl 0 n 0"},
        {"media", "2"},
        {"m0.formats", "0 8 97"},
        {"m0.rtpmaps", "0:0:8000:0 8:8:8000:0 97:111:8000:0"},
        {"m1.rtpmaps", "31:31:90000:0 32:32:90000:0"}},
       {{"s=", "s= "}}},
      {"rfc3264-answer-rejected-video.sdp",
       {{"name", kNoName}, {"media", "2"}, {"m1.line", "1 0/0 \"RTP/AVP\" 0 0 0"}},
       {{"s=", "s= "}}},
      {"rfc4145-4572-tcp-tls-t38.sdp",
       {{"media", "2"},
        {"m0.line", "5 54111/0 \"TCP/TLS\" 2 65535 1"},
        {"m0.formats", "t38"},
        {"m0.values", "-1"},
        {"m0.first", "255"},
        {"m0.encoding", "255"},
        {"m1.line", "5 54112/0 \"TCP\" 2 65535 1"},
        {"m0.a", "setup=passive\nconnection=new\nfingerprint=SHA-1 "
                 "4A:AD:B9:B1:3F:82:18:3B:54:02:12:DF:3E:5D:49:6B:19:E5:7C:AB"}},
       {}},
      {"rfc4975-msrp.sdp",
       {{"name", "\" -\""},
        {"m0.line", "4 7654/0 \"TCP/MSRP\" 2 65535 1"},
        {"m0.formats", "*"},
        {"m0.values", "-1"},
        {"m0.encoding", "255"}},
       {}},
      {"rfc4583-bfcp.sdp",
       {{"media", "3"},
        {"m0.line", "2 50000/0 \"TCP/BFCP\" 2 65535 1"},
        {"m0.formats", "*"},
        {"m0.encoding", "255"},
        {"m1.encoding", "0"},
        {"m2.encoding", "31"}},
       {}},
      {"rfc6184-h264-sprop.sdp",
       {{"m0.formats", "98 99"},
        {"m0.rtpmaps", "98:96:90000:0 99:96:90000:0"},
        {"m0.fmtp", "fmtp=98;profile-level-id=42A01E;packetization-mode=1;sprop-parameter-sets="
                    "Z0IACpZTBYmI,aMljiA== | fmtp=99;profile-level-id=640028;packetization-mode=1;"
                    "sprop-parameter-sets=Z2QAKKzZQHgCJ+XARAAAAwAEAAADAPA8YMZY,aOvjyyLA"},
        {"m0.config", "000000016742000a96530589880000000168c96388"}},
       {{"a=fmtp:98 profile-level-id=42A01E; packetization-mode=1; "
         "sprop-parameter-sets=Z0IACpZTBYmI,aMljiA==",
         "a=fmtp:98 profile-level-id=42A01E;packetization-mode=1;"
         "sprop-parameter-sets=Z0IACpZTBYmI,aMljiA=="},
        {"a=fmtp:99 profile-level-id=640028; packetization-mode=1; "
         "sprop-parameter-sets=Z2QAKKzZQHgCJ+XARAAAAwAEAAADAPA8YMZY,aOvjyyLA",
         "a=fmtp:99 profile-level-id=640028;packetization-mode=1;"
         "sprop-parameter-sets=Z2QAKKzZQHgCJ+XARAAAAwAEAAADAPA8YMZY,aOvjyyLA"}}},
      {"rfc7798-h265-sprop.sdp",
       {{"m0.encoding", "125"},
        {"m0.fmtp",
         "fmtp=98;profile-id=1;sprop-vps=QAEMAf//AWAAAAMAkAAAAwAAAwBdlZgJ;sprop-sps="
         "QgEBAWAAAAMAkAAAAwAAAwBdoAKAgC0WWVmkkyvAWgIAAAMAAgAAAwAyEA==;sprop-pps=RAHBcrRiQA=="},
        {"m0.config", "0000000140010c01ffff01600000030090000003000003005d959809"
                      "0000000142010101600000030090000003000003005da00280802d1659"
                      "59a4932bc05a020000030002000003003210000000014401c172b46240"}},
       {{"a=fmtp:98 profile-id=1; sprop-vps=QAEMAf//AWAAAAMAkAAAAwAAAwBdlZgJ; "
         "sprop-sps=QgEBAWAAAAMAkAAAAwAAAwBdoAKAgC0WWVmkkyvAWgIAAAMAAgAAAwAyEA==; "
         "sprop-pps=RAHBcrRiQA==",
         "a=fmtp:98 profile-id=1;sprop-vps=QAEMAf//AWAAAAMAkAAAAwAAAwBdlZgJ;"
         "sprop-sps=QgEBAWAAAAMAkAAAAwAAAwBdoAKAgC0WWVmkkyvAWgIAAAMAAgAAAwAyEA==;"
         "sprop-pps=RAHBcrRiQA=="}}},
      {"rfc3640-aac-hbr.sdp",
       {{"m0.rtpmaps", "96:99:48000:6"},
        {"m0.config", "11b0"},
        {"m1.rtpmaps", "97:99:16000:1"},
        {"m1.config", "140856e500"}},
       {{"a=fmtp:96 streamtype=5; profile-level-id=16; mode=AAC-hbr; config=11B0; "
         "sizeLength=13; indexLength=3; indexDeltaLength=3; constantDuration=1024",
         "a=fmtp:96 streamtype=5;profile-level-id=16;mode=AAC-hbr;config=11B0;"
         "sizeLength=13;indexLength=3;indexDeltaLength=3;constantDuration=1024"}}},
      {"rfc6416-mp4a-latm-mp4v.sdp",
       {{"m0.rtpmaps", "96:100:44100:2"},
        {"m0.config", "400024203fc0"},
        {"m1.rtpmaps", "97:106:90000:0"},
        {"m1.config", "000001b001000001b58913000001000000012000c48d88007d0b04241443"}},
       {}},
      {"rfc7587-opus-dtx.sdp",
       {{"m0.formats", "101 96"},
        {"m0.rtpmaps", "101:255:48000:2 96:255:48000:2"},
        {"m0.fmtp", "fmtp=101;maxplaybackrate=16000;sprop-maxcapturerate=16000;"
                    "maxaveragebitrate=20000;stereo=1;useinbandfec=1;usedtx=0 | "
                    "fmtp=96;dtx;stereo=1;cbr"}},
       {{"a=fmtp:101 maxplaybackrate=16000; sprop-maxcapturerate=16000; "
         "maxaveragebitrate=20000; stereo=1; useinbandfec=1; usedtx=0",
         "a=fmtp:101 maxplaybackrate=16000;sprop-maxcapturerate=16000;"
         "maxaveragebitrate=20000;stereo=1;useinbandfec=1;usedtx=0"}}},
      {"rfc4733-telephone-event.sdp",
       {{"m0.formats", "0 96 97"},
        {"m0.values", "0 96 97"},
        {"m0.rtpmaps", "96:101:8000:0 97:101:16000:0"},
        {"m0.fmtp", "fmtp=96;0-15 | fmtp=97;0-15,66,70"},
        // The first rtpmap line names the section's encoding, not the
        // m= line's first format.
        {"m0.first", "96"},
        {"m0.encoding", "101"}},
       {}},
      {"sip-t38-udptl.sdp",
       {{"m0.line", "5 49172/0 \"udptl\" 1 65535 0"},
        {"m0.formats", "t38"},
        {"m0.values", "-1"},
        {"m0.first", "255"},
        {"m0.encoding", "255"},
        {"m0.rtpmaps", ""}},
       {}},
      {"sip-phone-static-pt.sdp",
       {{"origin", "\"-\" 20518 0 0 0 \"203.0.113.20\""},
        {"m0.formats", "0 8 18 101"},
        {"m0.values", "0 8 18 101"},
        {"m0.rtpmaps", "101:101:8000:0"},
        {"m0.fmtp", "fmtp=18;annexb=no | fmtp=101;0-15"},
        {"m0.first", "101"},
        {"m0.encoding", "101"}},
       {}},
      {"sip-video-phone-tias.sdp",
       {{"b", "2:-=1024 0:TIAS=1024000"},
        {"m0.b", "0:TIAS=64000"},
        {"m1.b", "0:TIAS=960000"},
        {"m0.formats", "115 102 9 15 0 8 18 101"},
        {"m0.rtpmaps",
         "115:255:32000:0 102:255:16000:0 9:9:8000:0 15:15:8000:0 0:0:8000:0 8:8:8000:0 "
         "18:18:8000:0 101:101:8000:0"},
        {"m1.fmtp", "fmtp=109;profile-level-id=42E01F;packetization-mode=0;max-mbps=108000;"
                    "max-fs=3600 | fmtp=34;CIF=1;QCIF=1;SQCIF=1 | fmtp=31;CIF=1;QCIF=1"}},
       {{"a=fmtp:109 profile-level-id=42E01F; packetization-mode=0; max-mbps=108000; max-fs=3600",
         "a=fmtp:109 profile-level-id=42E01F;packetization-mode=0;max-mbps=108000;max-fs=3600"},
        {"a=fmtp:34 CIF=1 QCIF=1 SQCIF=1", "a=fmtp:34 CIF=1;QCIF=1;SQCIF=1"},
        {"a=fmtp:31 CIF=1 QCIF=1", "a=fmtp:31 CIF=1;QCIF=1"}}},
      {"encoding-names-lookalike.sdp",
       // A name that only begins with, ends with or holds a known one is no
       // known encoding, which at a dynamic payload type names none (H264-RCDO
       // at 96 is no H264). Known names match whole, in any case.
       {{"m0.rtpmaps", "96:255:16000:0 97:255:8000:0 98:255:90000:0 99:255:8000:0 "
                       "100:255:72000:2 102:255:16000:0 103:255:48000:6 8:8:8000:0 "
                       "104:108:16000:0"},
        {"m1.rtpmaps", "96:255:90000:0 97:97:90000:0 98:96:90000:0 99:116:90000:0"}},
       {}},
      {"webrtc-chrome-offer.sdp",
       {{"origin", "\"-\" 4611731400430051336 2 0 0 \"127.0.0.1\""},
        {"media", "3"},
        {"m0.line", "0 9/0 \"UDP/TLS/RTP/SAVPF\" 0 0 0"},
        {"m0.formats", "111 63 9 0 8 13 110 126"},
        {"m0.fmtp", "fmtp=111;minptime=10;useinbandfec=1 | fmtp=63;111/111"},
        {"m1.b", "2:-=2500 0:TIAS=2500000"},
        {"m1.formats", "96 97 102 103 45 46"},
        {"m2.line", "2 9/0 \"UDP/DTLS/SCTP\" 1 65535 0"},
        {"m2.formats", "webrtc-datachannel"},
        {"m2.values", "-1"},
        {"m2.first", "255"},
        {"m2.encoding", "255"}},
       {}},
      {"webrtc-firefox-legacy-offer.sdp",
       // An id above 2^63-1 is reported saturated and written as read.
       {{"origin", "\"mozilla...THIS_IS_SDPARTA-99.0\" 9223372036854775807 0 0 0 \"0.0.0.0\""},
        {"m0.line", "0 9/0 \"RTP/SAVPF\" 0 0 0"},
        {"m0.fmtp", "fmtp=109;maxplaybackrate=48000;stereo=1;useinbandfec=1 | fmtp=101;0-15"},
        {"m1.line", "2 9/0 \"DTLS/SCTP\" 1 65535 0"},
        {"m1.formats", "5000"},
        {"m1.values", "5000"}},
       {}},
      {"rtsp-axis-describe.sdp",
       {{"info", "\"rtsp-server\""},
        {"m0.line", "1 0/0 \"RTP/AVP\" 0 0 0"},
        {"m0.b", "2:-=50000"},
        {"m0.encoding", "96"},
        {"m0.config", "00000001674d401feca02802dd80880000030008000003019078c18cb0"
                      "0000000168ebe3cb20"},
        {"m1.encoding", "99"},
        {"m1.config", "1408"}},
       {}},
      {"rtsp-hikvision-h265-describe.sdp",
       {{"emails", "\"NONE\""},
        {"b", "2:-=5100"},
        {"m0.encoding", "125"},
        {"m1.encoding", "0"},
        {"m1.rtpmaps", "0:0:8000:0"}},
       {{"a=fmtp:96 sprop-vps=QAEMAf//AWAAAAMAkAAAAwAAAwBdlZgJ; "
         "sprop-sps=QgEBAWAAAAMAkAAAAwAAAwBdoAKAgC0WWVmkkyvAWgIAAAMAAgAAAwAyEA==; "
         "sprop-pps=RAHBcrRiQA==",
         "a=fmtp:96 sprop-vps=QAEMAf//AWAAAAMAkAAAAwAAAwBdlZgJ;"
         "sprop-sps=QgEBAWAAAAMAkAAAAwAAAwBdoAKAgC0WWVmkkyvAWgIAAAMAAgAAAwAyEA==;"
         "sprop-pps=RAHBcrRiQA=="}}},
      {"rtsp-dahua-describe.sdp",
       {{"media", "3"},
        {"m0.track", "0"},
        {"m1.track", "1"},
        {"m2.track", "4"},
        {"m1.formats", "8"},
        {"m1.encoding", "8"},
        {"m2.rtpmaps", "107:255:90000:0"}},
       {}},
      {"rtsp-live555-describe.sdp",
       // A control without '=' gives the section's position as its track id.
       {{"name", "\"Session streamed by \"testOnDemandRTSPServer\"\""},
        {"info", "\"h264ESVideoTest\""},
        {"a", "tool=LIVE555 Streaming Media v2023.11.07\ntype=broadcast\ncontrol=*\n"
              "range=npt=0-\nx-qt-text-nam=Session streamed by \"testOnDemandRTSPServer\"\n"
              "x-qt-text-inf=h264ESVideoTest"},
        {"m0.track", "0"},
        {"m0.config", "000000016742c016d900a02ff970110000030001000003001e0f162e48"
                      "0000000168cb83cb20"},
        {"m1.track", "1"},
        {"m1.formats", "14"},
        {"m1.rtpmaps", ""},
        {"m1.encoding", "14"}},
       {}},
      {"sip-freeswitch-srtp-offer.sdp",
       {{"m0.line", "0 16384/0 \"RTP/SAVP\" 0 0 0"},
        {"m0.formats", "0 8 101"},
        {"m0.fmtp", "fmtp=101;0-16"},
        {"m0.a",
         "rtpmap=0 PCMU/8000\nrtpmap=8 PCMA/8000\nrtpmap=101 telephone-event/8000\n"
         "fmtp=101;0-16\nptime=20\ncrypto=1 AES_CM_128_HMAC_SHA1_80 inline:"
         "WVNfX19zZW1jdGwgKCkgewkyMjA7fQp9CnVubGVz|2^20|1:32\ncrypto=2 "
         "AES_CM_128_HMAC_SHA1_32 inline:NzB4d1BINUAvLEw6UzF3WSJ+PSdFcGdUJShpX1Zj|2^20|1:32\n"
         "rtcp=16385 IN IP4 198.51.100.10"}},
       {}},
      {"webrtc-janus-simulcast-answer.sdp",
       {{"a", "group=BUNDLE 0\nice-lite\nmsid-semantic= WMS janus"},
        {"m0.line", "1 9/0 \"UDP/TLS/RTP/SAVPF\" 0 0 0"},
        {"m0.rtpmaps", "96:255:90000:0 97:255:90000:0"},
        {"m0.fmtp", "fmtp=97;apt=96;rtx-time=3000"}},
       {}},
      {"rtp-vlc-mp2t-multicast.sdp",
       {{"origin", "\"-\" 9223372036854775807 9223372036854775807 0 0 \"192.0.2.90\""},
        {"info", "\"N/A\""},
        {"c", "\"239.255.12.42\" 0 ttl 1 n 0"},
        {"m0.b", "4:-=0"},
        {"m0.rtpmaps", "33:33:90000:0"},
        {"m0.encoding", "33"}},
       {}},
      {"sip-asterisk-offer.sdp",
       // G726-32 is no name of the table, and 111 a dynamic payload type: none.
       {{"m0.formats", "9 0 8 3 111 101"},
        {"m0.rtpmaps", "9:9:8000:0 0:0:8000:0 8:8:8000:0 3:3:8000:0 111:255:8000:0 101:101:8000:0"},
        {"m0.encoding", "9"},
        {"m1.line", "1 0/0 \"RTP/AVP\" 0 0 0"}},
       {}},
      {"rfc4567-mikey-ipv6.sdp",
       {{"origin", "\"alice\" 2890844526 2890842807 0 1 \"2001:db8::10\""},
        {"c", "\"2001:db8::10\" 1 ttl 0 n 0"},
        {"a", "key-mgmt=mikey AQAFgM0XflABAAAAAAAAAAAAAAsAyO7cwQkKvDEBAAAsAgABAQEBEgEBIAEBAQ=="},
        {"m0.line", "0 49000/0 \"RTP/SAVP\" 0 0 0"},
        {"m0.rtpmaps", "98:108:16000:1"},
        {"m0.fmtp", "fmtp=98;octet-align=1;mode-set=0,1,2;mode-change-capability=2"}},
       {{"a=fmtp:98 octet-align=1; mode-set=0,1,2; mode-change-capability=2",
         "a=fmtp:98 octet-align=1;mode-set=0,1,2;mode-change-capability=2"}}},
      {"rtsp-quoted-values.sdp",
       // A quote that does not close its own line opens no quoted value: no
       // value runs into the next lines, every section is read.
       {{"media", "2"},
        {"a",
         "control=*\nx-qt-text-nam=\"Lobby \"east\" camera\nmpeg4-iod= \"data:application/"
         "mpeg4-iod;base64,AoDUAE8BAf/1AQOAbwABQFBkYXRhOmFwcGxpY2F0aW9uL21wZWc0LW9kLWF1O2Jhc2U2"
         "NCxBUjBCR3dVZkF4Y0F5U1FBWlFRTklCRUVrK0FBQWE2QUFBR3VnQVlCQkE9PQQNAQUABAAAAAAAAAAAAAYJ"
         "AQAAAAAAAAAAAzoAAkA2ZGF0YTphcHBsaWNhdGlvbi9tcGVnNC1iaWZzLWF1O2Jhc2U2NCx3QkFTZ1RBcUJY"
         "SmhCSWhRUlFVL0FBPT0EEgINAAACAAAAAAAAAAAFAwAAQAYJAQAAAAAAAAAA\""},
        {"m0.a", "title=\"Entrance\ncontrol=trackID=1\nrtpmap=96 MP4V-ES/90000\nfmtp=96;"
                 "profile-level-id=1;config=000001B001000001B58913000001000000012000C48D88007D0B"
                 "04241443\nmpeg4-esid=201"},
        {"m0.config", "000001b001000001b58913000001000000012000c48d88007d0b04241443"},
        {"m1.a", "title=\"Entrance microphone\"\ncontrol=trackID=2\nrtpmap=97 MPEG4-GENERIC/16000/"
                 "1\nfmtp=97;streamtype=5;profile-level-id=15;mode=AAC-hbr;config=1408;"
                 "sizelength=13;indexlength=3;indexdeltalength=3"},
        {"m1.track", "2"}},
       {}},
      {"aes67-dante-lf.sdp",
       // LF line ends and empty s= and i= lines: the parse goes on.
       {{"name", kNoName},
        {"info", kNoName},
        {"c", "\"239.69.83.133\" 0 ttl 32 n 0"},
        {"media", "2"},
        {"m0.info", "\"2 channels: Left, Right\""},
        {"m0.rtpmaps", "96:255:48000:2"},
        {"m1.rtpmaps", "97:10:48000:8"},
        {"m1.a", "recvonly\nrtpmap=97 L16/48000/8\nptime=0.125\n"
                 "ts-refclk=ptp=IEEE1588-2008:00-1D-C1-FF-FE-12-34-56:0\nmediaclk=direct=0"}},
       {{"s=", "s= "}}},
      {"st2110-20-30-40-lf.sdp",
       {{"name", kNoName},
        {"media", "4"},
        {"m0.fmtp", "fmtp=112;sampling=YCbCr-4:2:2;width=1280;height=720;exactframerate=60000/"
                    "1001;depth=10;TCS=SDR;colorimetry=BT709;PM=2110GPM;SSN=ST2110-20:2017;"
                    "TP=2110TPN"},
        {"m2.rtpmaps", "97:255:48000:2"},
        {"m3.fmtp", "fmtp=100;DID_SDID={0x61,0x02};DID_SDID={0x41,0x05}"}},
       {{"s=", "s= "},
        {"a=fmtp:112 sampling=YCbCr-4:2:2; width=1280; height=720; "
         "exactframerate=60000/1001; depth=10; TCS=SDR; colorimetry=BT709; PM=2110GPM; "
         "SSN=ST2110-20:2017; TP=2110TPN; ",
         "a=fmtp:112 sampling=YCbCr-4:2:2;width=1280;height=720;exactframerate=60000/1001;"
         "depth=10;TCS=SDR;colorimetry=BT709;PM=2110GPM;SSN=ST2110-20:2017;TP=2110TPN"}}},
      {"times-units-saturating.sdp",
       // Typed times that do not fit saturate, with and without a unit.
       {{"r0", "9223372036854775807 86400 0 | 9223372036854775807 3600 0 5400 | "
               "86400 3600 0 7200"},
        {"z1", "2882844526 -3600 2882840926 2898848070 0 2898848070"},
        {"k", "0 \"a-session-key\""},
        {"m0.k", "1 \"c2VjdGlvbiBrZXk=\""}},
       {{"r=106751991167301d 1d 0", "r=9223372036854775807 86400 0"},
        {"r=99999999999999999999d 1h 0 90m", "r=9223372036854775807 3600 0 5400"},
        {"r=1d 3600 0 2h", "r=86400 3600 0 7200"},
        {"z=2882844526 -1h 2898848070 0", "z=2882844526 -3600 2898848070 0"}}},
      {"rfc4317-audio-only-answer-declined-first.sdp",
       {{"name", "\"\""},
        {"m0.line", "0 0/0 \"RTP/AVP\" 0 0 0"},
        {"m0.rtpmaps", "0:0:8000:0"},
        {"m1.line", "0 49170/0 \"RTP/AVP\" 0 0 0"},
        {"m1.formats", "97 101"},
        {"m1.rtpmaps", "97:111:8000:0 101:101:8000:0"},
        {"m1.encoding", "111"}},
       {}},
      {"rfc4317-answer-video-elsewhere.sdp",
       {{"c", "\"host.biloxi.example.com\" 0 ttl 0 n 0"},
        {"m0.rtpmaps", "0:0:8000:0"},
        {"m1.line", "1 49172/0 \"RTP/AVP\" 0 0 0"},
        {"m1.c", "\"otherhost.biloxi.example.com\" 0 ttl 0 n 0"},
        {"m1.rtpmaps", "32:32:90000:0"},
        {"m1.encoding", "32"}},
       {}},
      {"rfc4317-second-audio-added.sdp",
       {{"origin", "\"bob\" 2808844564 2808844565 0 0 \"host.biloxi.example.com\""},
        {"m1.line", "0 48282/0 \"RTP/AVP\" 0 0 0"},
        {"m1.c", "\"mediaserver.biloxi.example.com\" 0 ttl 0 n 0"},
        {"m1.rtpmaps", "98:101:8000:0"},
        {"m1.encoding", "101"}},
       {}},
      {"rfc4317-3pcc-no-media.sdp",
       {{"origin", "\"alice\" 2890844526 2890844526 0 0 \"host.atlanta.example.com\""},
        {"c", "\"host.atlanta.example.com\" 0 ttl 0 n 0"},
        {"media", "0"}},
       {}},
      {"rfc4317-3pcc-black-hole.sdp",
       {{"c", "\"0.0.0.0\" 0 ttl 0 n 0"},
        {"m0.line", "0 23442/0 \"RTP/AVP\" 0 0 0"},
        {"m0.rtpmaps", "97:111:8000:0"},
        {"m0.encoding", "111"}},
       {}},
      {"rfc4317-hold-two-streams.sdp",
       {{"m0.rtpmaps", "97:111:8000:0"},
        {"m1.line", "0 49174/0 \"RTP/AVP\" 0 0 0"},
        {"m1.rtpmaps", "98:101:8000:0"},
        {"m1.encoding", "101"}},
       {}},
      {"rtsp-axis-janus849-lf.sdp",
       {{"b", "2:-=50000"},
        {"m0.b", "2:-=50000"},
        {"m0.track", "1"},
        {"m0.encoding", "96"},
        {"m0.config", "0000000167420029e2900a00cb602dc0404069078911500000000168ce3c80"}},
       {{"a=fmtp:96 packetization-mode=1; profile-level-id=420029; "
         "sprop-parameter-sets=Z0IAKeKQCgDLYC3AQEBpB4kRUA==,aM48gA==",
         "a=fmtp:96 "
         "packetization-mode=1;profile-level-id=420029;sprop-parameter-sets="
         "Z0IAKeKQCgDLYC3AQEBpB4kRUA==,aM48gA=="}}},
      {"rtsp-axis-m1125-gstreamer-lf.sdp",
       {{"origin", "\"-\" 3253925629317495365 1 0 0 \"172.16.16.129\""},
        {"info", "\"rtsp-server\""},
        {"m0.b", "2:-=50000"},
        {"m0.track", "0"},
        {"m0.encoding", "96"},
        {"m0.config", "00000001674d0029e2900f0044fcb80b7010101a41e244540000000168ee3c80"}},
       {}},
      {"rtsp-zoneminder911-live555-pcmu-lf.sdp",
       {{"m0.track", "0"},
        {"m0.config",
         "0000000167640028ad84054562b8ac5474202a2b15c562a3a1015158ae2b151d080a8ac57158a8e84054562b8"
         "ac5474202a2b15c562a3a10248521393c9f27e4fe4fc9f279b9b34d081242909c9e4f93f27f27e4f93cdcd9a6"
         "b4032012f4a9000003007800000301e060400005f5e100002faf0af7be178442350000000168ee3cb0"},
        {"m1.formats", "0"},
        {"m1.rtpmaps", ""},
        {"m1.encoding", "0"},
        {"m1.track", "1"}},
       {}},
      {"rtsp-foscam-hiipcam-framesize-lf.sdp",
       {{"origin", "\"StreamingServer\" 3331435948 1116907222000 0 0 \"192.168.253.97\""},
        {"name", "\"\\11\""},
        {"m0.track", "0"},
        {"m0.encoding", "96"},
        {"m0.config", "000000016742e01eda02c049100000000168ce30a480"}},
       {}},
      {"rtsp-dorsvr-jpeg-g726-odd-lf.sdp",
       {{"m0.formats", "26"},
        {"m0.rtpmaps", ""},
        {"m0.encoding", "26"},
        {"m0.track", "1"},
        {"m1.rtpmaps", "97:255:8000:0"},
        {"m1.encoding", "255"},
        {"m1.c", "\"0.0.0.0\" 0 ttl 0 n 0"},
        {"m1.track", "2"}},
       {}},
      {"rtsp-dahua-c5a-h265-backchannel.sdp",
       {{"m0.encoding", "125"},
        {"m0.track", "0"},
        {"m0.config", "0000000140010c01ffff01600000030000030000030000030096ac0900000001420101016000"
                      "00030000030000030000030096a00168200659f78dae49326b963008000003000800000300f0"
                      "40000000014401e076868d03060c64"},
        {"m1.track", "1"},
        {"m2.track", "5"},
        {"m2.rtpmaps", "8:8:8000:0"}},
       {}},
      {"sip-didww-audio-t38-lf.sdp",
       {{"m0.line", "0 13960/0 \"RTP/AVP\" 0 0 0"},
        {"m0.formats", "0 8 18 4 101"},
        {"m0.rtpmaps", "0:0:8000:0 8:8:8000:0 18:18:8000:0 4:4:8000:0 101:101:8000:0"},
        {"m0.encoding", "0"},
        {"m0.c", "\"46.19.209.78\" 0 ttl 0 n 0"},
        {"m1.line", "5 13962/0 \"udptl\" 1 65535 0"},
        {"m1.formats", "t38"},
        {"m1.encoding", "255"}},
       {}},
      {"sip-t38-reinvite-rtpengine-lf.sdp",
       {{"c", "\"192.168.171.230\" 0 ttl 0 n 0"},
        {"m0.line", "5 20334/0 \"udptl\" 1 65535 0"},
        {"m0.formats", "t38"},
        {"m0.values", "-1"},
        {"m0.encoding", "255"}},
       {}},
      {"sip-t38-over-rtp-avp-rtpengine-lf.sdp",
       {{"m0.line", "5 16840/0 \"RTP/AVP\" 0 0 0"},
        {"m0.formats", "t38"},
        {"m0.values", "-1"},
        {"m0.first", "255"},
        {"m0.encoding", "255"}},
       {}},
      {"sip-kurento-answer-lf.sdp",
       {{"c", "\"172.17.0.1\" 0 ttl 0 n 0"},
        {"m0.line", "1 22598/0 \"RTP/AVP\" 0 0 0"},
        {"m0.rtpmaps", "103:96:90000:0"},
        {"m0.encoding", "96"},
        {"m0.config", ""}},
       {}},
      {"rtsp-ffmpeg-publish-mediamtx-lf.sdp",
       {{"name", "\"Stream\""},
        {"m0.track", "0"},
        {"m0.config",
         "000000016742c028da01e0089f97016e020202800000030080000005078c19500000000168ce3c80"}},
       {{"a=fmtp:96 packetization-mode=1; profile-level-id=42C028; "
         "sprop-parameter-sets=Z0LAKNoB4AiflwFuAgICgAAAAwCAAAAFB4wZUA==,aM48gA==",
         "a=fmtp:96 "
         "packetization-mode=1;profile-level-id=42C028;sprop-parameter-sets="
         "Z0LAKNoB4AiflwFuAgICgAAAAwCAAAAFB4wZUA==,aM48gA=="}}},
      {"rtsp-live555-v4l2-jpeg-fmtp-blank-lf.sdp",
       {{"m0.formats", "26"},
        {"m0.rtpmaps", ""},
        {"m0.encoding", "26"},
        {"m0.track", "0"},
        {"m0.config", ""}},
       {{"a=fmtp:26 ", "a=fmtp:26"}}},
      {"rtsp-vlc-3-sprop-trailing-semicolon-lf.sdp",
       {{"origin", "\"-\" 9223372036854775807 9223372036854775807 0 0 \"kerberos\""},
        {"m0.b", "4:-=0"},
        {"m0.config", "0000000127640028ac2b40501ed080000003008000001e7250001312c0002faf37bdc03c489a"
                      "800000000128ee1f2c"}},
       {{"a=fmtp:96 "
         "packetization-mode=1;profile-level-id=640028;sprop-parameter-sets="
         "J2QAKKwrQFAe0IAAAAMAgAAAHnJQABMSwAAvrze9wDxImoA=,KO4fLA==;",
         "a=fmtp:96 "
         "packetization-mode=1;profile-level-id=640028;sprop-parameter-sets="
         "J2QAKKwrQFAe0IAAAAMAgAAAHnJQABMSwAAvrze9wDxImoA=,KO4fLA=="}}},
      {"rtsp-ring-savpf-crypto-lf.sdp",
       {{"origin", "\"Wantajobinstead?\" 1529310922 1529310923 0 0 \"\""},
        {"c", "\"127.0.0.1\" 0 ttl 0 n 0"},
        {"m0.line", "0 0/0 \"RTP/SAVPF\" 0 0 0"},
        {"m0.rtpmaps", "0:0:8000:0"},
        {"m1.line", "1 0/0 \"RTP/SAVPF\" 0 0 0"},
        {"m1.rtpmaps", "99:96:90000:0"},
        {"m1.track", "1"},
        {"m1.config", ""}},
       {}},
      {"aes67-cp950-clock-domain-lf.sdp",
       {{"c", "\"239.69.83.67\" 0 ttl 32 n 0"},
        {"m0.line", "0 6518/0 \"RTP/AVP\" 0 0 0"},
        {"m0.rtpmaps", "96:255:48000:8"},
        {"m0.encoding", "255"}},
       {}},
      {"rtp-minisap-roc-l16-static-lf.sdp",
       {{"c", "\"239.255.12.42\" 0 ttl 255 n 0"},
        {"m0.line", "0 12345/0 \"RTP/AVP\" 0 0 0"},
        {"m0.formats", "10"},
        {"m0.rtpmaps", ""},
        {"m0.encoding", "10"}},
       {}},
      {"rtsp-ezviz-h265-empty-sprop-lf.sdp",
       {{"m0.encoding", "125"},
        {"m0.rtpmaps", "96:125:90000:0"},
        {"m0.track", "1"},
        {"m0.config", ""}},
       {{"a=fmtp:96 profile-level-id=420029; packetization-mode=1; sprop-parameter-sets=",
         "a=fmtp:96 profile-level-id=420029;packetization-mode=1;sprop-parameter-sets="}}},
      {"rtsp-diva-live555-query-name-lf.sdp",
       {{"name", "\"6947244519572367685?device=3&connid=401040&sessionid=26\""},
        {"m0.b", "2:-=4096000"},
        {"m0.config", "000000016764002aad84010c20086100430802184010c200842b503c0113f2cdc04040408000"
                      "00000168ee3cb0"}},
       {}},
      {"rtsp-hik-media-server-aac-trailing-semicolon-lf.sdp",
       {{"b", "2:-=2176"},
        {"m0.track", "0"},
        {"m0.config", ""},
        {"m1.track", "1"},
        {"m1.rtpmaps", "104:99:48000:0"},
        {"m1.config", "1190"}},
       {{"a=fmtp:104 "
         "streamtype=5;profile-level-id=15;mode=AAC-hbr;config=1190;SizeLength=13;IndexLength=3;"
         "IndexDeltaLength=3;Profile=1;",
         "a=fmtp:104 "
         "streamtype=5;profile-level-id=15;mode=AAC-hbr;config=1190;SizeLength=13;IndexLength=3;"
         "IndexDeltaLength=3;Profile=1"}}},
      {"rtsp-live555-atomcam-l16-mono-lf.sdp",
       {{"m0.track", "0"},
        {"m0.config", "00000001274d0032e7405017fcb35010101f00000300010000030028346004e2007537fff028"
                      "0000000128ee3c80"},
        {"m1.track", "1"},
        {"m1.rtpmaps", "97:10:44100:0"},
        {"m1.encoding", "10"}},
       {}},
      {"rtsp-vlc-2-mpa-h264-lf.sdp",
       {{"origin", "\"-\" 9223372036854775807 9223372036854775807 0 0 \"gerardcl-VAYO\""},
        {"m0.b", "2:-=128 4:-=0"},
        {"m0.formats", "14"},
        {"m0.rtpmaps", "14:14:90000:2"},
        {"m0.encoding", "14"},
        {"m0.track", "0"},
        {"m1.track", "1"},
        {"m1.config",
         "000000016764000dacb20283f61c20000003002000000641e285490000000168ebc3cb22c0"}},
       {{"a=fmtp:96 "
         "packetization-mode=1;profile-level-id=64000d;sprop-parameter-sets="
         "Z2QADayyAoP2HCAAAAMAIAAABkHihUk=,aOvDyyLA;",
         "a=fmtp:96 "
         "packetization-mode=1;profile-level-id=64000d;sprop-parameter-sets="
         "Z2QADayyAoP2HCAAAAMAIAAABkHihUk=,aOvDyyLA"}}},
  };
  return cases;
}

// The tests need the fixture's own text, as its line ends and trailing blanks are part of what
// they check.
std::string Fixture(const char* file) { return pxtest::corpus::Read(std::string("fresh/") + file); }

// The lines of each part (the session, then each section from its m= line
// on) in the writer's order of line types, stably: a section's c= line after
// its a= lines is written before them. An r= line keeps its place after its
// t= line.
std::vector<std::string> InWriterOrder(const std::vector<std::string>& lines) {
  // The position of a letter in its string is its rank. In a section c has rank 2 and a has rank
  // 5, so c= goes first. These strings have to follow the writer: if its order changes, they
  // change with it.
  const std::string session = "vosiuepcbtzka", section = "micbka";
  auto rank = [&](const std::string& line, bool inSection) {
    // An r= line takes the rank of t=, so t, r, t, r stays as it is. With a rank of its own every
    // r= would move behind the last t= and lose the line it belongs to.
    const char type = line.empty() ? ' ' : (line[0] == 'r' ? 't' : line[0]);
    const std::string& order = inSection ? section : session;
    const size_t at = order.find(type);
    // A type that is not in the string, or an empty line, ranks after all known ones: 13 for the
    // session, 6 for a section. Such lines gather at the end of their part in the order they had.
    return at == std::string::npos ? order.size() : at;
  };
  std::vector<std::string> out;
  size_t begin = 0;
  // Each round takes one part, from begin up to the next m= line. The parts join without gap or
  // overlap, so no line is lost or doubled, and no line moves from one section to another.
  while (begin < lines.size()) {
    const bool inSection = lines[begin].compare(0, 2, "m=") == 0;
    // The search starts one past begin because the line at begin may be the m= line that opened
    // this part. Starting at begin would find an empty part and never move on.
    size_t end = begin + 1;
    while (end < lines.size() && lines[end].compare(0, 2, "m=") != 0)
      ++end;
    std::vector<std::string> part(lines.begin() + begin, lines.begin() + end);
    // The sort must be stable: attributes all have the same rank, and their order is part of what
    // is checked. The lines m=, a=ptime, a=sendrecv, c= become m=, c=, a=ptime, a=sendrecv, with
    // the two attributes still in their order.
    std::stable_sort(part.begin(), part.end(), [&](const std::string& a, const std::string& b) {
      return rank(a, inSection) < rank(b, inSection);
    });
    out.insert(out.end(), part.begin(), part.end());
    begin = end;
  }
  return out;
}

// Checks the decoder alone. A failed ASSERT ends the test, so the fixtures after it are not tried
// in that run, while a failed EXPECT lets the loop go on. The traces put the fixture and the key
// into the message.
TEST(FreshInput, EveryItemReportsItsValues) {
  for (const FreshCase& c : Cases()) {
    SCOPED_TRACE(c.file);
    const std::string text = Fixture(c.file);
    ASSERT_FALSE(text.empty());
    ISdpDecoder* d = GetSdpDecoderInterface(nullptr);
    ASSERT_NE(nullptr, d);
    ASSERT_TRUE(d->Parse(text.data(), static_cast<uint32_t>(text.size())));
    const Values v = Collect(*d);
    // Released as soon as the values are copied, so a check that returns early further down leaves
    // no decoder behind.
    d->Release();
    // Every m= line is a section.
    size_t sections = 0;
    // Searching backwards from position 0 matches only at the start of the line, and the
    // comparison adds 0 or 1. Sections with port 0 count too: a rejected video section is still
    // one of the two that its row expects.
    for (const std::string& line : pxtest::corpus::Lines(text))
      sections += line.rfind("m=", 0) == 0;
    EXPECT_EQ(Num(static_cast<int64_t>(sections)), v.at("media"));
    for (const auto& expected : c.values) {
      SCOPED_TRACE(expected.first);
      // This comes before at(), which would throw for a missing key and not name it. Here the key
      // is already in the trace, so a typing error in the table or an r or z key that was not set
      // is easy to find.
      ASSERT_EQ(1u, v.count(expected.first));
      EXPECT_EQ(expected.second, v.at(expected.first));
    }
  }
}

// Three checks on one write: the lines against the fixture, the line ends, and the values after a
// second parse. The first catches lost or altered text, the last a text that looks right but is
// read differently.
TEST(FreshInput, WrittenBackLineForLineAndReadBackTheSame) {
  for (const FreshCase& c : Cases()) {
    SCOPED_TRACE(c.file);
    const std::string text = Fixture(c.file);
    pxtest::corpus::Encoder encoder = pxtest::corpus::ParseOnEncoder(text);
    ASSERT_TRUE(encoder);
    std::string out;
    ASSERT_TRUE(pxtest::corpus::Write(*encoder, &out));
    // The expectation comes from the fixture, not from the output, so a change the table does not
    // name shows up as a difference.
    std::vector<std::string> expected = pxtest::corpus::Lines(text);
    for (std::string& line : expected) {
      // Every line equal to the first text is replaced, wherever it stands. The loop does not stop
      // at a match, so the written form in one pair must not be the read form of a later pair, or
      // the line would be changed twice.
      for (const auto& change : c.normalised) {
        if (line == change.first) line = change.second;
      }
    }
    // Only the expected side is put in order; the output is compared as it came, so the writer
    // must really produce that order. Comparing whole vectors also catches a line added, dropped
    // or repeated.
    EXPECT_EQ(InWriterOrder(expected), pxtest::corpus::Lines(out));
    // Every line ends with CR LF.
    size_t lf = 0, crlf = 0;
    // Looks at the raw output because the comparison above works on split lines. Fixtures with
    // bare LF must come out with CR LF too. For "v=0\r\ns=x\n" it would count two line feeds but
    // only one pair and fail.
    for (size_t i = 0; i < out.size(); ++i) {
      if (out[i] != '\n') continue;
      ++lf;
      // The test for i > 0 keeps a line feed at the very start from reading before the text; it
      // then counts as one without CR.
      crlf += i > 0 && out[i - 1] == '\r';
    }
    EXPECT_EQ(lf, crlf);
    // The fixture and the output each get a decoder of their own, so nothing from the first parse
    // can reach the second.
    ISdpDecoder* original = GetSdpDecoderInterface(nullptr);
    ISdpDecoder* again = GetSdpDecoderInterface(nullptr);
    ASSERT_TRUE(original && again);
    ASSERT_TRUE(original->Parse(text.data(), static_cast<uint32_t>(text.size())));
    ASSERT_TRUE(again->Parse(out.data(), static_cast<uint32_t>(out.size())));
    // Compares every key, including those no row mentions, and a key present on one side only
    // counts as a difference. Ids too large for int64_t read as the same limit on both sides, so
    // their digits are guarded by the line comparison above and not by this one.
    EXPECT_EQ(Collect(*original), Collect(*again));
    // The check before this does not return on failure, so both decoders are released either way.
    original->Release();
    again->Release();
  }
}

// A gateway's everyday edit on each: a new port for every section. The m=
// lines change in their port alone (protocol, formats and the number of
// ports as read), every other line comes back as in the unchanged write, and
// the session version stays (section changes do not renew it).
TEST(FreshInput, NewPortsChangeOnlyThePortsOfTheMLines) {
  for (const FreshCase& c : Cases()) {
    SCOPED_TRACE(c.file);
    const std::string text = Fixture(c.file);
    pxtest::corpus::Encoder encoder = pxtest::corpus::ParseOnEncoder(text);
    ASSERT_TRUE(encoder);
    std::string unchanged;
    // The baseline is what this encoder writes before the edit, so the fixture's normalised lines
    // and the order of line types need no handling here. It also means one encoder must be able to
    // write twice.
    ASSERT_TRUE(pxtest::corpus::Write(*encoder, &unchanged));
    // Ports go up by two from 40000, so three sections get 40000, 40002 and 40004. As each
    // differs, a port set on the wrong section is noticed.
    int32_t port = 40000;
    // A null section ends the loop, and both counters move together. A description without media
    // sets no port, and its second write must then equal the first. Sections that had port 0 get a
    // new port like the others.
    for (uint32_t i = 0; auto* m = encoder->GetMediaEncoderAt(i); ++i, port += 2)
      m->SetPort(port);
    std::string edited;
    ASSERT_TRUE(pxtest::corpus::Write(*encoder, &edited));
    std::vector<std::string> expected = pxtest::corpus::Lines(unchanged);
    // Starts again at the same value, because the walk below must hand out the ports in the order
    // in which they were set.
    port = 40000;
    for (std::string& line : expected) {
      // Other lines stay untouched and use up no port; the step at the end of the loop is reached
      // only for m= lines.
      if (line.compare(0, 2, "m=") != 0) continue;
      // The port starts after the first space and ends at a slash or space, so a number of ports
      // is kept. In "m=audio 49170/2 RTP/AVP 0" at is 8 and end is 13, which gives "m=audio
      // 40000/2 RTP/AVP 0".
      const size_t at = line.find(' ') + 1;
      size_t end = line.find_first_of("/ ", at);
      // The new port may be longer than the old one, as when 9 becomes 40000. The positions are
      // found anew for each line, so the shift does no harm.
      line.replace(at, end - at, std::to_string(port));
      port += 2;
    }
    // Compares the whole text line by line, so an edit that also touched the o= line, a format or
    // an attribute of any section would fail here.
    EXPECT_EQ(expected, pxtest::corpus::Lines(edited));
  }
}

} // namespace
