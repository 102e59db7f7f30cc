// Whatever the decoder accepts can be rebuilt through the encoder, written,
// and read back with the same values: parse the input, rebuild it through
// ISdpEncoder and ISdpMediaInfoEncoder (support/rebuild.h), encode, parse the
// written text, and compare the values that the writers carry on both sides.
// The written text, parsed by an encoder and written again, must come out the
// same. And the input itself, parsed on an encoder and written with nothing
// changed (what a gateway does), must give a text that parses, and so must
// the gateway's edit of it (the connection address and the ports), which the
// text written then gives back. Any difference aborts with both values.
#include "support/rebuild.h"

#include <px_parser_sdp.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {
using Plexwood::NetworkStreaming::ISdpDecoder;
using Plexwood::NetworkStreaming::ISdpEncoder;
using Plexwood::NetworkStreaming::ISdpMediaInfoEncoder;

struct ReleaseDecoder {
  void operator()(ISdpDecoder* d) const {
    if (d) d->Release();
  }
};
using DecoderPtr = std::unique_ptr<ISdpDecoder, ReleaseDecoder>;

[[noreturn]] void Fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "fuzz_round_trip: %s\n%s\n", what, detail.c_str());
  std::abort();
}

void Compare(const char* what, const std::vector<std::string>& expected,
             const std::vector<std::string>& actual, const std::string& text) {
  if (expected == actual) return;
  size_t i = 0;
  while (i < expected.size() && i < actual.size() && expected[i] == actual[i])
    ++i;
  std::string detail = "expected: " + (i < expected.size() ? expected[i] : "(end)") +
                       "\nactual:   " + (i < actual.size() ? actual[i] : "(end)") +
                       "\nwritten text:\n" + text;
  Fail(what, detail);
}

// The gateway's edit of what side (gateway's decoder side) parsed: the
// session's connection address and every section's port (and its own c=
// address, where it has one) changed through the encoder interfaces of the
// parsed sections. The description stays writable, and the written text
// gives the new values back, with the sections of the text written without
// the edit (unchanged, when that text did not parse: one of the shapes the
// writer is known to write unreadably, which the new address may mend).
void CheckGatewayEdit(ISdpEncoder& gateway, ISdpDecoder& side, ISdpDecoder* unchanged) {
  const char kAddress[] = "198.51.100.7";
  const int32_t kAddressLength = sizeof kAddress - 1;
  gateway.SetConnectionNetType(0);
  gateway.SetConnectionAddrType(0);
  gateway.SetConnectionAddress(kAddress, kAddressLength);
  uint32_t sections = 0;
  for (; ISdpMediaInfoEncoder* m = gateway.GetMediaEncoderAt(sections); ++sections) {
    if (m->GetMediaInfo() != side.GetMediaAt(sections)) {
      Fail("GetMediaEncoderAt and GetMediaAt disagree", std::to_string(sections));
    }
    m->SetPort(static_cast<int32_t>(40000 + 2 * sections));
    if (m->GetMediaInfo()->GetConnectionAddress())
      m->SetConnectionAddress(kAddress, kAddressLength);
  }
  if (sections != side.GetMediaCount()) Fail("GetMediaEncoderAt misses sections", "");
  ISdpDecoder* edited = gateway.Encode();
  if (!edited) Fail("the gateway's edit made the description unwritable", "");
  uint32_t length = 0;
  const char* text = edited->GetSdpText(&length);
  if (!text) Fail("a successful Encode without text", "");
  const std::string copy(text, length);
  DecoderPtr back(GetSdpDecoderInterface(nullptr));
  if (!back) return;
  if (!back->Parse(copy.data(), static_cast<uint32_t>(copy.size()))) {
    if (unchanged) Fail("the text written after the gateway's edit does not parse", copy);
    return;
  }
  const char* address = back->GetConnectionAddress();
  if (!address || std::string(address) != kAddress) {
    Fail("the gateway's session connection address is not read back", copy);
  }
  const uint32_t expected = unchanged ? unchanged->GetMediaCount() : sections;
  if (back->GetMediaCount() != expected) {
    Fail("the text written after the gateway's edit has other sections", copy);
  }
  if (expected != sections) return; // the text lost sections without the edit already
  for (uint32_t i = 0; i < sections; ++i) {
    if (back->GetMediaAt(i)->GetPort() != static_cast<int32_t>(40000 + 2 * i)) {
      Fail("a port the gateway set is not read back", copy);
    }
  }
}

// A gateway's path: the text parsed on an encoder's own decoder side and
// written again with nothing changed. Whatever Encode writes must parse.
void CheckParsedOnEncoder(const char* data, uint32_t size) {
  pxtest::EncoderPtr gateway = pxtest::MakeEncoder();
  if (!gateway) return;
  gateway->SetOriginAddress("192.0.2.9", 9);
  ISdpDecoder* side = gateway->Encode();
  if (!side) Fail("an encoder with an origin address does not encode", "");
  if (!side->Parse(data, size)) return;
  ISdpDecoder* written = gateway->Encode();
  if (!written) return;
  uint32_t length = 0;
  const char* text = written->GetSdpText(&length);
  if (!text) Fail("a successful Encode without text", "");
  const std::string copy(text, length);
  DecoderPtr reread(GetSdpDecoderInterface(nullptr));
  if (!reread) return;
  // The shapes the writer is known to write unreadably (see
  // PredictRereadFailure) aside.
  const bool rereadOk = reread->Parse(copy.data(), static_cast<uint32_t>(copy.size()));
  if (!rereadOk && pxtest::PredictRereadFailure(*side).empty())
    Fail("the text written from the text parsed on an encoder does not parse", copy);
  CheckGatewayEdit(*gateway, *side, rereadOk ? reread.get() : nullptr);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  DecoderPtr original(GetSdpDecoderInterface(nullptr));
  if (!original) return 0;
  if (!original->Parse(reinterpret_cast<const char*>(data), static_cast<uint32_t>(size))) return 0;
  CheckParsedOnEncoder(reinterpret_cast<const char*>(data), static_cast<uint32_t>(size));

  pxtest::EncoderPtr encoder = pxtest::MakeEncoder();
  if (!encoder) return 0;
  pxtest::RebuildDescription(*original, *encoder);
  ISdpDecoder* written = encoder->Encode();
  const std::string predicted = pxtest::PredictEncodeFailure(*original);
  const bool uncertain = predicted == pxtest::kRtpMapsUncertain;
  if (!predicted.empty() && !uncertain) {
    if (written) Fail("Encode succeeded where it must fail", predicted);
    return 0;
  }
  // Whether a section gets an rtpmap entry may depend on the encoder's rule.
  if (!written) {
    if (uncertain) return 0;
    Fail("Encode failed on a writable description", "");
  }

  uint32_t length = 0;
  const char* text = written->GetSdpText(&length);
  if (!text) Fail("a successful Encode without text", "");
  const std::string first(text, length);

  // The rebuild holds the parsed values, after the encoder's own rules.
  const std::vector<bool> unsure = pxtest::RtpMapsUncertain(*original);
  Compare("the rebuilt description differs from the parsed one",
          pxtest::ExpectedRebuiltValues(*original),
          pxtest::WithoutRtpMaps(pxtest::CarriedValues(*written, pxtest::FormatSource::kRtpMaps),
                                 unsure, true),
          first);

  // Whatever the encoder holds is what its text carries.
  DecoderPtr reread(GetSdpDecoderInterface(nullptr));
  if (!reread) return 0;
  const bool parsed = reread->Parse(first.data(), static_cast<uint32_t>(first.size())) != 0;
  const std::string rereadFailure = pxtest::PredictRereadFailure(*written);
  if (rereadFailure == pxtest::kEmptyAddress) {
    if (parsed) Fail("the written text parses where it must not", rereadFailure + "\n" + first);
    return 0;
  }
  if (!rereadFailure.empty()) return 0;
  if (!parsed && !pxtest::PredictCodecLookupChange(*original, *written).empty()) return 0;
  if (!parsed) Fail("the written text does not parse", first);
  Compare("the written text reads back with other values",
          pxtest::WithoutRtpMaps(pxtest::CarriedValues(*written, pxtest::FormatSource::kRtpMaps),
                                 unsure, false),
          pxtest::WithoutRtpMaps(pxtest::CarriedValues(*reread, pxtest::FormatSource::kMediaLine),
                                 unsure, false),
          first);

  // The writer's own output, parsed by an encoder and written again.
  pxtest::EncoderPtr again = pxtest::MakeEncoder();
  if (!again) return 0;
  again->SetOriginAddress("192.0.2.9", 9);
  ISdpDecoder* side = again->Encode();
  if (!side) Fail("an encoder with an origin address does not encode", "");
  if (!side->Parse(first.data(), static_cast<uint32_t>(first.size())))
    Fail("the written text does not parse on an encoder", first);
  if (again->Encode() != side) {
    // Parsed back, a section keeps only the parser's rtpmap entries.
    if (uncertain) return 0;
    Fail("the parsed text does not encode again", first);
  }
  uint32_t againLength = 0;
  const char* againText = side->GetSdpText(&againLength);
  // The m= line of a section lists the encoder's rtpmap entries, which the
  // parser may read back as fewer (see RtpMapsUncertain).
  if (!againText || (std::string(againText, againLength) != first && !uncertain))
    Fail("writing the written text again changes it",
         first + "\n---- again:\n" + (againText ? std::string(againText, againLength) : ""));
  return 0;
}
