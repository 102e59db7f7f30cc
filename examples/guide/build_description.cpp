// Guide, job 3: build a description with the encoder - one H.264 video
// track and one PCMU audio track offered by a server at 192.0.2.10 - and
// print the text.
//
//   guide_build_description
#include <px_parser_sdp.h>

#include <cstdio>
#include <cstring>

using namespace Plexwood::NetworkStreaming;

namespace {
// Texts are passed with their lengths; these helpers pass C strings whole.
void Attribute(ISdpMediaInfoEncoder* media, const char* name, const char* value) {
  media->AddAttribute(name, value, static_cast<int32_t>(std::strlen(name)),
                      static_cast<int32_t>(std::strlen(value)));
}
} // namespace

int main() {
  ISdpEncoder* encoder = GetSdpEncoderInterface(nullptr);
  if (!encoder) return 1;
  encoder->SetOriginAddress("192.0.2.10", 10); // Encode fails without it
  encoder->SetSessionName("Camera 1", 8);
  encoder->SetStartTime("0", 1);
  encoder->SetStopTime("0", 1);
  encoder->AddAttribute("control", "*", 7, 1);

  // Sections belong to the encoder; the pointers stay valid until
  // RemoveMedia or the last Release. A section is written only once it has
  // a format: here its rtpmap attribute, whose payload type becomes the m=
  // line's format (AddFormat gives the formats where there is no rtpmap).
  ISdpMediaInfoEncoder* video = encoder->AddMedia();
  ISdpMediaInfoEncoder* audio = encoder->AddMedia();
  if (!video || !audio) {
    encoder->Release();
    return 1;
  }
  video->SetMediaType(SDP_MEDIA_VIDEO);
  Attribute(video, "rtpmap", "96 H264/90000");
  Attribute(video, "fmtp", "96 packetization-mode=1");
  Attribute(video, "control", "trackID=1");
  audio->SetMediaType(SDP_MEDIA_AUDIO);
  Attribute(audio, "rtpmap", "0 PCMU/8000");
  Attribute(audio, "control", "trackID=2");

  // Encode hands back the same object's decoder side (no reference added):
  // its queries read the description just built, GetSdpText the text.
  ISdpDecoder* written = encoder->Encode();
  uint32_t length = 0;
  const char* text = written ? written->GetSdpText(&length) : nullptr;
  if (text) std::fwrite(text, 1, length, stdout);
  encoder->Release(); // also ends written and text
  return text ? 0 : 1;
}
