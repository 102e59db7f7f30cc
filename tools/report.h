// The readable report of `px-sdp show`.
#pragma once

#include "description_model.h"

#include <string>

namespace pxtool {

// The whole report: the session's values, then each media section with its
// codec configuration. Text from the description is shown as it stands,
// except that control characters are written as \xNN.
std::string RenderReport(const DescriptionInfo& description);

// The text of the rtpmap attribute of a payload type in a section (the first
// pair named like rtpmap whose value begins with that number); null when none.
const char* RtpMapTextOf(const MediaInfo& media, int32_t payloadType);

} // namespace pxtool
