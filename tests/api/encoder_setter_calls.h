// Every text setter of ISdpEncoder and ISdpMediaInfoEncoder as a row: the
// call with a text and its length, and a clean text that changes what the
// encoder writes. The rule tests (a text with a line end or a NUL is refused,
// a refused allocation changes nothing) run each row on the same base
// description, and also the setters without text that allocate.
//
// The state an encoder shows is its written text and every answer of its
// decoder side (the sdp_walk.h dump); the session version is set back to
// the one before the call first, since every change through ISdpEncoder
// renews it, refused or not.
#pragma once

#include "../../fuzz/sdp_walk.h"
#include "api/encoder_test_util.h"

#include <px_parser_sdp.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace pxtest {

using SetterCall =
    std::function<void(Plexwood::NetworkStreaming::ISdpEncoder&,
                       Plexwood::NetworkStreaming::ISdpMediaInfoEncoder&, const char*, int32_t)>;

struct SetterRow {
  const char* what;
  SetterCall call;
  const char* clean; // a text the setter takes, which changes the written text
};

// A description with every line a setter can change, and one media section.
// Returns the section (owned by the encoder); null when it could not be made.
inline Plexwood::NetworkStreaming::ISdpMediaInfoEncoder*
BuildBase(Plexwood::NetworkStreaming::ISdpEncoder& e) {
  e.SetOriginUserName("base", 4);
  e.SetOriginAddress("192.0.2.1", 9);
  e.SetSessionName("Base", 4);
  e.SetSessionInformation("Info", 4);
  e.SetUri("http://x/", 9);
  e.AddEmail("a@x", 3);
  e.AddPhone("1", 1);
  e.SetConnectionNetType(0);
  e.SetConnectionAddrType(0);
  e.SetConnectionAddress("10.0.0.1", 8);
  e.AddBandwidth("AS", "64", 2, 2);
  e.AddBandwidth("X-OLD", "5", 5, 1);
  e.SetStartTime("1", 1);
  e.SetStopTime("2", 1);
  e.SetKeyMethod(0);
  e.SetKeyData("k0", 2);
  e.AddAttribute("tool", "base", 4, 4);
  Plexwood::NetworkStreaming::ISdpMediaInfoEncoder* m = e.AddMedia();
  if (!m) return nullptr;
  m->SetMediaType(1);
  m->SetPort(5004);
  m->AddAttribute("rtpmap", "96 H264/90000", 6, 13);
  m->SetInformation("Cam", 3);
  m->SetConnectionNetType(0);
  m->SetConnectionAddrType(0);
  m->SetConnectionAddress("10.0.0.2", 8);
  m->AddBandwidth("AS", "32", 2, 2);
  m->SetKeyData("k1", 2);
  m->AddAttribute("control", "trackID=1", 7, 9);
  return m;
}

// The same lines read from a text parsed on the encoder's decoder side: the
// setters then replace what the parser read.
inline Plexwood::NetworkStreaming::ISdpMediaInfoEncoder*
BuildParsedBase(Plexwood::NetworkStreaming::ISdpEncoder& e) {
  e.SetOriginAddress("192.0.2.1", 9);
  Plexwood::NetworkStreaming::ISdpDecoder* d = e.Encode();
  static const char kText[] = "v=0\r\no=base 1 2 IN IP4 192.0.2.1\r\ns=Base\r\ni=Info\r\n"
                              "u=http://x/\r\ne=a@x\r\np=1\r\nc=IN IP4 10.0.0.1\r\nb=AS:64\r\n"
                              "b=X-OLD:5\r\nt=1 2\r\nk=clear:k0\r\na=tool:base\r\n"
                              "m=video 5004 RTP/AVP 96\r\ni=Cam\r\nc=IN IP4 10.0.0.2\r\n"
                              "b=AS:32\r\nk=clear:k1\r\na=rtpmap:96 H264/90000\r\n"
                              "a=control:trackID=1\r\n";
  if (!d || !d->Parse(kText, sizeof kText - 1)) return nullptr;
  return e.GetMediaEncoderAt(0);
}

struct BaseDescription {
  const char* what;
  Plexwood::NetworkStreaming::ISdpMediaInfoEncoder* (*build)(
      Plexwood::NetworkStreaming::ISdpEncoder&);
};

inline std::vector<BaseDescription> BaseDescriptions() {
  return {{"built description", &BuildBase}, {"parsed description", &BuildParsedBase}};
}

inline std::vector<SetterRow> TextSetterRows() {
  using Plexwood::NetworkStreaming::ISdpEncoder;
  using Plexwood::NetworkStreaming::ISdpMediaInfoEncoder;
  using E = ISdpEncoder&;
  using M = ISdpMediaInfoEncoder&;
  using T = const char*;
  using L = int32_t;
  return {
      {"SetSessionName", [](E e, M, T t, L n) { e.SetSessionName(t, n); }, "x"},
      {"SetSessionInformation", [](E e, M, T t, L n) { e.SetSessionInformation(t, n); }, "x"},
      {"SetUri", [](E e, M, T t, L n) { e.SetUri(t, n); }, "x"},
      {"SetOriginUserName", [](E e, M, T t, L n) { e.SetOriginUserName(t, n); }, "x"},
      {"SetOriginAddress", [](E e, M, T t, L n) { e.SetOriginAddress(t, n); }, "192.0.2.9"},
      {"SetConnectionAddress", [](E e, M, T t, L n) { e.SetConnectionAddress(t, n); }, "10.9.9.9"},
      {"SetKeyData", [](E e, M, T t, L n) { e.SetKeyData(t, n); }, "x"},
      {"AddEmail", [](E e, M, T t, L n) { e.AddEmail(t, n); }, "x@x"},
      {"AddPhone", [](E e, M, T t, L n) { e.AddPhone(t, n); }, "2"},
      {"AddAttribute name", [](E e, M, T t, L n) { e.AddAttribute(t, "v", n, 1); }, "x"},
      {"AddAttribute value", [](E e, M, T t, L n) { e.AddAttribute("x", t, 1, n); }, "v"},
      {"AddBandwidth type name", [](E e, M, T t, L n) { e.AddBandwidth(t, "7", n, 1); }, "X-A"},
      {"AddBandwidth value", [](E e, M, T t, L n) { e.AddBandwidth("CT", t, 2, n); }, "7"},
      {"SetBandwidthType", [](E e, M, T t, L n) { e.SetBandwidthType(t, n); }, "X-A"},
      {"SetStartTime", [](E e, M, T t, L n) { e.SetStartTime(t, n); }, "5"},
      {"SetStopTime", [](E e, M, T t, L n) { e.SetStopTime(t, n); }, "5"},
      {"media SetInformation", [](E, M m, T t, L n) { m.SetInformation(t, n); }, "x"},
      {"media SetProtocolText", [](E, M m, T t, L n) { m.SetProtocolText(t, n); }, "RTP/SAVP"},
      {"media SetKeyData", [](E, M m, T t, L n) { m.SetKeyData(t, n); }, "x"},
      {"media AddBandwidth type name", [](E, M m, T t, L n) { m.AddBandwidth(t, "7", n, 1); },
       "X-A"},
      {"media AddBandwidth value", [](E, M m, T t, L n) { m.AddBandwidth("CT", t, 2, n); }, "7"},
      {"media SetBandwidthType", [](E, M m, T t, L n) { m.SetBandwidthType(t, n); }, "X-A"},
      {"media SetConnectionAddress", [](E, M m, T t, L n) { m.SetConnectionAddress(t, n); },
       "10.9.9.9"},
      {"media AddAttribute name", [](E, M m, T t, L n) { m.AddAttribute(t, "v", n, 1); }, "x"},
      {"media AddAttribute value", [](E, M m, T t, L n) { m.AddAttribute("x", t, 1, n); }, "v"},
      {"media AddFormat", [](E, M m, T t, L n) { m.AddFormat(t, n); }, "97"},
      {"media AddAttribute rtpmap value",
       [](E, M m, T t, L n) { m.AddAttribute("rtpmap", t, 6, n); }, "97 H265/90000"},
  };
}

// What an encoder shows: its written text ("<no text>" when Encode fails)
// and its decoder side's answers, with the session version set to version
// first (-1: as it stands).
inline std::string EncoderState(Plexwood::NetworkStreaming::ISdpEncoder& e, int64_t version,
                                Plexwood::NetworkStreaming::SdpFreeFn freeFn) {
  if (version >= 0) e.SetOriginSessionVersion(version);
  Plexwood::NetworkStreaming::ISdpDecoder* d = e.Encode();
  if (!d) return "<no text>";
  std::string dump;
  pxfuzz::Walk walk(&dump, UINT32_MAX, freeFn);
  walk.Decoder(d);
  return walk.Ok() ? dump : "walk: " + walk.Violation();
}

} // namespace pxtest
