// Our library as the benchmarks drive it: only the public header and the
// shared library. The factories are referenced weakly, so the benchmarks
// build and run their peer cases while the library still lacks one of them.
#pragma once

#include "engine.h"

#include <px_parser_sdp.h>

#include <cstdint>
#include <string>

namespace pxbench {

namespace sdp = Plexwood::NetworkStreaming;

// The library's version text from its module-information query ("?" when
// it does not answer). A plain reference, so the library is always linked.
std::string LibraryVersion();
bool HaveDecoder();
bool HaveEncoder();
// A decoder / encoder on the counting host hooks; null when unavailable.
sdp::ISdpDecoder* NewDecoder();
sdp::ISdpEncoder* NewEncoder();

// Calls every query of the decoder, of every media section and of every
// rtpmap entry; returns a checksum of the answers.
uint64_t ReadEverything(sdp::ISdpDecoder* decoder);
// Reads the codec configuration of every media section; returns its total length.
uint64_t ReadCodecConfigs(sdp::ISdpDecoder* decoder);

// An encoder that holds text's description, parsed on its decoder side, as
// a gateway edits one; null, with the reason, when the text does not parse
// or the first Encode fails.
sdp::ISdpEncoder* BuildEncoder(const Text& text, std::string* why);

} // namespace pxbench
