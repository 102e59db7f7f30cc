// The decoder factory, the first export of the library.
#include "parse/sdp_decoder.h"

#include <px_parser_sdp.h>

// Storage comes from the hooks resolved from getRc (the host's pair, or the
// standard pair when the host answers only one of them), which the decoder
// then keeps. ISdpDecoder is the first base, so the pointer handed out is the
// object's own address.
extern "C" PX_SDP_API Plexwood::NetworkStreaming::ISdpDecoder*
GetSdpDecoderInterface(Plexwood::NetworkStreaming::SdpResourceCallback getRc) {
  return CSdpDecoder::Create(getRc);
}
