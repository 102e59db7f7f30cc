// The readable report of `px-sdp show`.
#pragma once

#include "description_model.h"
#include "output.h"
#include "sdp_handles.h"

#include <string>
#include <vector>

namespace pxtool {

// The whole report of a parsed decoder: the session's values, then each
// media section with its codec configuration, written to out while the
// decoder is read (one section and one a= line at a time). Text from the
// description is shown as it stands, except that control characters are
// written as \xNN.
void StreamReport(pxsdp::ISdpDecoder& decoder, StdoutStream& out);

// The text of the a=rtpmap line that gave each rtpmap entry of a section,
// in entry order (null for an entry whose line is not found). The library
// makes one entry per line whose rtpmap value parses, in line order, so each
// entry is matched with the next such line that has its payload type and
// clock rate: two lines for one payload type name each entry after its own.
std::vector<const char*> RtpMapTextsOf(const MediaInfo& media);

} // namespace pxtool
