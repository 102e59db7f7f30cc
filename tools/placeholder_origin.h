// The origin written for a description that has none. The library's writer
// needs an o= line with an address; cameras answer DESCRIBE without one, and
// receivers play them. Such a description is written with the origin that
// FFmpeg's and gortsplib's writers put when they have no address of their
// own, "o=- 0 0 IN IP4 127.0.0.1", so that a gateway forwards every stream.
#pragma once

#include "sdp_handles.h"

#include <string>
#include <string_view>

namespace pxtool {

constexpr char kPlaceholderOriginAddress[] = "127.0.0.1";

// Whether the decoder's description has no origin (no o= line read): the
// address query answers null then.
bool LacksOrigin(pxsdp::ISdpDecoder& decoder);

// Gives the encoder's description the placeholder origin: user "-", session
// id and version 0, IN IP4 kPlaceholderOriginAddress. The session version is
// set last, so that the change of the session does not renew it.
void SetPlaceholderOrigin(pxsdp::ISdpEncoder& encoder);

// The note that tells the user the origin was made up: what was missing
// ("the description has no origin (o= line)") and the o= line of the
// written text as it stands there.
std::string PlaceholderOriginNote(const char* missing, std::string_view written);

} // namespace pxtool
