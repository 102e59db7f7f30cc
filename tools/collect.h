// Reading a parsed description out of the decoder into the plain model.
#pragma once

#include "description_model.h"
#include "sdp_handles.h"

#include <functional>

namespace pxtool {

// Reads every value that the decoder's and the media sections' queries
// report. Lists that the interfaces hand out by index are read until the
// query gives its "none" answer (null or -1; formats up to GetFormatCount).
// With streaming, the session's a= lines and the sections are left out: a
// command that writes as it reads takes them from the decoder one at a time
// (CollectMedia, ForEachSessionAttribute), so that it never holds a copy of
// a whole long list.
DescriptionInfo CollectDescription(pxsdp::ISdpDecoder& decoder, bool streaming = false);

// The session's values; without attributes, its a= lines are left out.
SessionInfo CollectSession(pxsdp::ISdpDecoder& decoder, bool attributes = true);

// One section alone. With rtpMapLinesOnly, its attributes hold only the a=
// lines with a pair that names an rtpmap (LineNamesRtpMap), which is all
// that RtpMapTextsOf reads; the others are read with ForEachMediaAttribute.
MediaInfo CollectMedia(pxsdp::ISdpMediaInfo& media, uint32_t index, bool rtpMapLinesOnly = false);
// One section without any of its a= lines (its rtpmap entries and codec
// configuration are there all the same).
MediaInfo CollectMediaValues(pxsdp::ISdpMediaInfo& media, uint32_t index);

// The a= lines of the session or of a section, handed to each one at a time
// (the line is valid during the call only).
using AttributeLineFn = std::function<void(const AttributeLine&)>;
void ForEachSessionAttribute(pxsdp::ISdpDecoder& decoder, const AttributeLineFn& each);
void ForEachMediaAttribute(pxsdp::ISdpMediaInfo& media, const AttributeLineFn& each);

// Whether a pair's name is one the library takes for an rtpmap: "rtpmap" or
// a shorter beginning of it (the empty name included), case ignored; and
// whether a line holds such a pair.
bool PairNamesRtpMap(const std::string& name);
bool LineNamesRtpMap(const AttributeLine& line);

} // namespace pxtool
