#include <px_parser_sdp.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

using namespace Plexwood::NetworkStreaming;

// A gateway's edit of a camera's answer: its streams are to reach the
// gateway's address, each on a port of the gateway's own.
int main(int argc, char** argv) {
  if (argc != 3) return 2; // the answer's file, the gateway's IP4 address
  std::ifstream in(argv[1], std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const char* address = argv[2];
  const int32_t addressLength = static_cast<int32_t>(std::strlen(address));

  ISdpEncoder* encoder = GetSdpEncoderInterface(nullptr);
  if (!encoder) return 1;
  // The encoder's decoder side is what Encode hands out, and a first Encode
  // needs an origin address. Parse on that side then replaces the whole
  // description with the answer, whose sections the encoder can edit.
  encoder->SetOriginAddress("0.0.0.0", 7);
  ISdpDecoder* decoder = encoder->Encode();
  if (!decoder || !decoder->Parse(text.data(), static_cast<uint32_t>(text.size()))) {
    std::printf("not a session description\n");
    encoder->Release();
    return 1;
  }

  // The session's c= line, and the ports and c= lines of every section.
  encoder->SetConnectionNetType(0);  // IN
  encoder->SetConnectionAddrType(0); // IP4
  encoder->SetConnectionAddress(address, addressLength);
  int32_t port = 40000;
  for (uint32_t i = 0; ISdpMediaInfoEncoder* media = encoder->GetMediaEncoderAt(i); ++i) {
    media->SetPort(port);
    port += 2; // RTP on even ports, RTCP on the odd one after
    // A section with a c= line of its own gets the address too; the others
    // take the session's.
    if (media->GetMediaInfo()->GetConnectionAddress()) {
      media->SetConnectionAddress(address, addressLength);
    }
  }

  // Everything else is written as it was read.
  ISdpDecoder* written = encoder->Encode();
  uint32_t length = 0;
  const char* out = written ? written->GetSdpText(&length) : nullptr;
  if (out) std::fwrite(out, 1, length, stdout);
  encoder->Release(); // also ends decoder, written and out
  return out ? 0 : 1;
}
