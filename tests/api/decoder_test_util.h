// Helpers of the decoder tests: a decoder held by one reference, and the
// bundled descriptions read from the fixture tree.
#pragma once

#include <px_parser_sdp.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

namespace pxtest {

struct ReleaseDecoder {
  void operator()(Plexwood::NetworkStreaming::ISdpDecoder* d) const {
    if (d) d->Release();
  }
};
using DecoderPtr = std::unique_ptr<Plexwood::NetworkStreaming::ISdpDecoder, ReleaseDecoder>;

inline DecoderPtr MakeDecoder(Plexwood::NetworkStreaming::SdpResourceCallback getRc = nullptr) {
  return DecoderPtr(GetSdpDecoderInterface(getRc));
}

inline bool ParseText(Plexwood::NetworkStreaming::ISdpDecoder& d, const std::string& text) {
  return d.Parse(text.data(), static_cast<uint32_t>(text.size()));
}

// A fixture file under tests/fixtures (for example "corpus/rtsp/x.sdp"), byte for byte.
inline std::string ReadFixture(const std::string& relative) {
  std::ifstream in(std::string(PX_FIXTURE_DIR) + "/" + relative, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace pxtest
