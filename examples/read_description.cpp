// read_description: parses one session description file and prints what the
// decoder reports about it - what an RTSP client reads from a DESCRIBE answer
// before it sets up its tracks.
//
//   read_description <file.sdp>
//
// Exit status: 0 parsed, 1 not a session description, 2 bad arguments or an
// unreadable file.
#include <px_parser_sdp.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

using Plexwood::NetworkStreaming::ISdpDecoder;
using Plexwood::NetworkStreaming::ISdpMediaInfo;
using Plexwood::NetworkStreaming::ISdpMediaRtpMap;

namespace {

// The host's allocation pair, handed to the library through the resource
// callback. Every byte the library uses comes from here.
void* HostMalloc(size_t bytes) { return std::malloc(bytes); }
void HostFree(void* block) { std::free(block); }
void* ResourceCallback(const char* name) {
  if (std::strcmp(name, "malloc") == 0) return reinterpret_cast<void*>(&HostMalloc);
  if (std::strcmp(name, "free") == 0) return reinterpret_cast<void*>(&HostFree);
  return nullptr;
}

const char* OrNone(const char* text) { return text ? text : "(none)"; }

const char* MediaTypeName(int32_t type) {
  static const char* const kNames[] = {"audio", "video", "application", "data", "control", "image"};
  return type >= 0 && type < 6 ? kNames[type] : "?";
}

void PrintMedia(uint32_t index, ISdpMediaInfo& media) {
  std::printf("media %u: %s port %d %s, track %d\n", index, MediaTypeName(media.GetMediaType()),
              media.GetPort(), OrNone(media.GetProtocolText()), media.GetTrackId());
  std::printf("  encoding %d, rtpmap \"%s\"", media.GetEncodingId(), OrNone(media.GetRtpMapText()));
  if (ISdpMediaRtpMap* map = media.GetRtpMap(0)) {
    std::printf(", payload %d, clock %d Hz", map->GetPayloadType(), map->GetClockRate());
    if (map->GetChannels() > 0) std::printf(", %d channels", map->GetChannels());
  }
  uint32_t configLength = 0;
  const uint8_t* config = media.GetCodecConfig(&configLength);
  std::printf(", config %u bytes", configLength);
  for (uint32_t i = 0; config && i < configLength && i < 12; ++i) {
    std::printf("%s%02x", i == 0 ? " " : "", config[i]);
  }
  std::printf("%s\n", configLength > 12 ? "..." : "");
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <file.sdp>\n", argv[0]);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "%s: cannot read\n", argv[1]);
    return 2;
  }
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

  ISdpDecoder* decoder = GetSdpDecoderInterface(&ResourceCallback);
  if (!decoder) return 1;
  if (!decoder->Parse(text.data(), static_cast<uint32_t>(text.size()))) {
    std::fprintf(stderr, "%s: not a session description\n", argv[1]);
    decoder->Release();
    return 1;
  }

  std::printf("session \"%s\", version %d\n", OrNone(decoder->GetSessionName()),
              decoder->GetVersion());
  std::printf("origin %s %lld %lld %s\n", OrNone(decoder->GetOriginUserName()),
              static_cast<long long>(decoder->GetOriginSessionId()),
              static_cast<long long>(decoder->GetOriginSessionVersion()),
              OrNone(decoder->GetOriginAddress()));
  std::printf("connection %s, control %s, range %s\n", OrNone(decoder->GetConnectionAddress()),
              OrNone(decoder->FindAttributeValue("control")),
              OrNone(decoder->FindAttributeValue("range")));
  const uint32_t count = decoder->GetMediaCount();
  for (uint32_t i = 0; i < count; ++i) {
    if (ISdpMediaInfo* media = decoder->GetMediaAt(i)) PrintMedia(i, *media);
  }

  // Every pointer above belongs to the decoder; the last Release frees it all.
  decoder->Release();
  return 0;
}
