// Parses the input, then runs every query of the decoder, of each media
// section and of each rtpmap entry (see sdp_walk.h). Besides the sanitizers'
// verdict the target checks that a successful parse keeps the text byte for
// byte and that a failed one leaves no document behind.
#include "sdp_walk.h"

#include <px_parser_sdp.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
void Fail(const char* what) {
  std::fprintf(stderr, "fuzz_decoder: %s\n", what);
  std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace Plexwood::NetworkStreaming;
  // Null callback: the standard pair, so the offset arrays go back to free.
  ISdpDecoder* decoder = GetSdpDecoderInterface(nullptr);
  if (!decoder) return 0;
  const char* text = reinterpret_cast<const char*>(data);
  const uint32_t length = static_cast<uint32_t>(size);
  const bool parsed = decoder->Parse(text, length);
  pxfuzz::Walk walk(nullptr, size + 2, nullptr);
  if (parsed) {
    uint32_t stored = 0;
    const char* copy = decoder->GetSdpText(&stored);
    if (size > 5 && (!copy || stored != length || std::memcmp(copy, text, size) != 0))
      Fail("the stored text differs from the parsed one");
    walk.Decoder(decoder);
  } else {
    walk.EmptyDecoder(decoder);
  }
  if (!walk.Ok()) Fail(walk.Violation().c_str());
  decoder->Release();
  return 0;
}
