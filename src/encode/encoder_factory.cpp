// The encoder factory, the second export of the library.
#include "encode/sdp_encoder.h"
#include "frame/alloc_hooks.h"

#include <px_parser_sdp.h>

using Plexwood::NetworkStreaming::ISdpEncoder;
using Plexwood::NetworkStreaming::SdpResourceCallback;

extern "C" PX_SDP_API ISdpEncoder* GetSdpEncoderInterface(SdpResourceCallback getRc) {
  CSdpEncoder* encoder = CSdpEncoder::Create(getRc);
  // The host sees the encoder through ISdpEncoder only (a sub-object, not the
  // object's own address); its decoder side is reached through Encode.
  return encoder ? static_cast<ISdpEncoder*>(encoder) : nullptr;
}
