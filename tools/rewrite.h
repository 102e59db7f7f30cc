// `px-sdp rewrite`: a parsed description rebuilt through the encoder
// interfaces and written by the library's writer.
#pragma once

#include "description_model.h"

#include <string>
#include <vector>

namespace pxtool {

struct RewriteResult {
  std::string text;               // what the encoder wrote (GetSdpText of Encode's result)
  std::vector<std::string> notes; // values of the input that the writer does not carry
};

// Sets every value that the writers write on a new encoder, adds one media
// section per parsed section (its formats come from its rtpmap attributes)
// and encodes. Throws ToolError(kExitRejected) naming the reason when the
// description cannot be written: no origin address, a connection that has
// no address or an address type other than IP4/IP6, or a section without
// rtpmap entries.
RewriteResult RewriteDescription(const DescriptionInfo& description);

} // namespace pxtool
