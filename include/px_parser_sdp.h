/*
 * px_parser_sdp - SDP (RFC 4566) parser and writer engine.
 *
 * The one header a host includes. The library exports exactly three plain
 * functions; everything else travels through the interfaces of
 * px_parser_sdp/sdp_interfaces.h.
 */
#ifndef PX_PARSER_SDP_H
#define PX_PARSER_SDP_H

#include "px_parser_sdp/sdp_interfaces.h"
#include "px_parser_sdp/sdp_types.h"

#define PX_PARSER_SDP_VERSION_TEXT "10.5.18.4185"
#define PX_PARSER_SDP_PLATFORM_TEXT "PXPLATFORM_X64"

namespace Plexwood {
namespace NetworkStreaming {
/**
 * Module information query, reached through GetSdpGetAPIExt(1).
 * type 3 writes the int32 1; type 4 the 12 characters "10.5.18.4185"; type 5
 * the 14 characters "PXPLATFORM_X64" (no terminator: zero-fill the buffer).
 * Returns 0 when it wrote an answer, 1 for a null out or another type.
 */
typedef int32_t (*SdpQueryModuleInfoFn)(int32_t type, void* out);
} // namespace NetworkStreaming
} // namespace Plexwood

extern "C" {
/**
 * Creates a decoder holding no document, with a reference count of 1 that the
 * caller owns (give it up with Release). getRc supplies the allocation hooks
 * of the decoder and of everything it creates; null means the standard
 * malloc and free. Safe to call from any thread; objects share nothing.
 * @return the decoder; null when no storage could be obtained.
 */
PX_SDP_API Plexwood::NetworkStreaming::ISdpDecoder*
GetSdpDecoderInterface(Plexwood::NetworkStreaming::SdpResourceCallback getRc);

/**
 * Creates an encoder with an empty description whose origin carries a fresh
 * session id, with a reference count of 1 that the caller owns. getRc as for
 * GetSdpDecoderInterface. Safe to call from any thread.
 * @return the encoder, whole (its description and origin made); null when
 * any of its storage could not be obtained, and then nothing is kept.
 */
PX_SDP_API Plexwood::NetworkStreaming::ISdpEncoder*
GetSdpEncoderInterface(Plexwood::NetworkStreaming::SdpResourceCallback getRc);

/**
 * @return the address of the module information query (an
 * SdpQueryModuleInfoFn) for id 1; null for every other id. No state.
 */
PX_SDP_API void* GetSdpGetAPIExt(int32_t id);
}

#endif
