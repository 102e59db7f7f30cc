// Guide, job 2: get a track's codec configuration - the bytes a receiver's
// decoder needs before the first packet. For H.264 and H.265 they are the
// parameter sets, each after a four-byte start code; for MPEG-4 audio and
// video the decoder configuration of the config parameter.
//
//   guide_codec_config <file.sdp> <track id>
#include <px_parser_sdp.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

using namespace Plexwood::NetworkStreaming;

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  std::ifstream in(argv[1], std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

  ISdpDecoder* decoder = GetSdpDecoderInterface(nullptr);
  if (!decoder) return 1;
  int status = 1;
  if (decoder->Parse(text.data(), static_cast<uint32_t>(text.size()))) {
    // The track id is the number of the section's control attribute
    // (trackID=1 gives 1), or the section's position when it has none.
    ISdpMediaInfo* media = decoder->FindMediaByTrackId(std::atoi(argv[2]));
    if (media) {
      uint32_t length = 0;
      const uint8_t* config = media->GetCodecConfig(&length); // length is always set
      std::printf("track %s: encoding %d, %u configuration bytes:", argv[2], media->GetEncodingId(),
                  length);
      for (uint32_t i = 0; i < length; ++i)
        std::printf(" %02x", config[i]);
      std::printf("\n");
      status = 0;
    } else {
      std::printf("no track %s\n", argv[2]);
    }
  }
  decoder->Release(); // config pointed into the section: not used past here
  return status;
}
