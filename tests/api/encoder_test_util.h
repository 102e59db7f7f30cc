// Helpers of the encoder tests: the written text of an encoder, and expected
// texts whose o= numbers are filled in from what the decoder side reports
// (the session id and version come from a clock, so no test knows them).
#pragma once

#include "support/rebuild.h"

#include <px_parser_sdp.h>

#include <string>

namespace pxtest {

// The text Encode writes; "<no text>" when it fails.
inline std::string EncodeText(Plexwood::NetworkStreaming::ISdpEncoder& e) {
  Plexwood::NetworkStreaming::ISdpDecoder* d = e.Encode();
  if (!d) return "<no text>";
  uint32_t length = 0;
  const char* text = d->GetSdpText(&length);
  return text ? std::string(text, length) : "<not stored>";
}

// expected with "<id>" and "<ver>" replaced by the session id and version
// that the encoder's decoder side reports.
inline std::string WithOrigin(Plexwood::NetworkStreaming::ISdpEncoder& e, std::string expected) {
  Plexwood::NetworkStreaming::ISdpDecoder* d = e.Encode();
  if (!d) return expected;
  const struct {
    const char* mark;
    std::string value;
  } marks[] = {{"<id>", std::to_string(d->GetOriginSessionId())},
               {"<ver>", std::to_string(d->GetOriginSessionVersion())}};
  for (const auto& m : marks) {
    const size_t at = expected.find(m.mark);
    if (at != std::string::npos) expected.replace(at, std::string(m.mark).size(), m.value);
  }
  return expected;
}

// The v= and o= lines of a description whose origin is at 192.0.2.1.
constexpr const char* kOriginLines = "v=0\r\no=- <id> <ver> IN IP4 192.0.2.1\r\n";
// A description with nothing but that origin: the writer adds the s= and t=
// lines that every description has.
constexpr const char* kOriginOnly = "v=0\r\no=- <id> <ver> IN IP4 192.0.2.1\r\ns= \r\nt=0 0\r\n";

} // namespace pxtest
