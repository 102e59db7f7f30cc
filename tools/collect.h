// Reading a parsed description out of the decoder into the plain model.
#pragma once

#include "description_model.h"
#include "sdp_handles.h"

namespace pxtool {

// Reads every value that the decoder's and the media sections' queries
// report. Lists that the interfaces hand out by index are read until the
// query gives its "none" answer (null or -1; formats up to GetFormatCount).
DescriptionInfo CollectDescription(pxsdp::ISdpDecoder& decoder);

// One section alone (used by the collection above).
MediaInfo CollectMedia(pxsdp::ISdpMediaInfo& media, uint32_t index);

} // namespace pxtool
