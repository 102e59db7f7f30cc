// Guide, job 1: read a description. Parses the text of an RTSP DESCRIBE
// answer and prints the session values and one line per media section.
//
//   guide_read_session <file.sdp>
#include <px_parser_sdp.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

using namespace Plexwood::NetworkStreaming;

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  std::ifstream in(argv[1], std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

  // A null resource callback: the library takes the standard malloc and free.
  ISdpDecoder* decoder = GetSdpDecoderInterface(nullptr);
  if (!decoder) return 1;
  if (!decoder->Parse(text.data(), static_cast<uint32_t>(text.size()))) {
    std::printf("not a session description\n");
    decoder->Release();
    return 1;
  }

  // Strings are owned by the decoder and stay valid until the next Parse or
  // the last Release; a missing line reads as null.
  const char* name = decoder->GetSessionName();
  std::printf("session \"%s\", version %d, origin %s\n", name ? name : "", decoder->GetVersion(),
              decoder->GetOriginAddress() ? decoder->GetOriginAddress() : "-");

  for (uint32_t i = 0; i < decoder->GetMediaCount(); ++i) {
    ISdpMediaInfo* media = decoder->GetMediaAt(i);
    const char* rtpmap = media->GetRtpMapText();
    ISdpMediaRtpMap* entry = media->GetRtpMap(0); // null when the section has none
    std::printf("track %d: type %d, port %d, %s, clock %d Hz\n", media->GetTrackId(),
                media->GetMediaType(), media->GetPort(), rtpmap ? rtpmap : "no rtpmap",
                entry ? entry->GetClockRate() : 0);
  }
  decoder->Release(); // the last reference: everything above is gone now
  return 0;
}
