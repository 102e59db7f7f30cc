/*
 * Detects a description without an origin, fills in a fixed one and words the note about it.
 */
#include "placeholder_origin.h"

#include <cstring>

namespace pxtool {

bool LacksOrigin(pxsdp::ISdpDecoder& decoder) { return decoder.GetOriginAddress() == nullptr; }

void SetPlaceholderOrigin(pxsdp::ISdpEncoder& encoder) {
  encoder.SetOriginUserName("-", 1);
  encoder.SetOriginSessionId(0);
  encoder.SetOriginNetType(0);
  encoder.SetOriginAddrType(0);
  encoder.SetOriginAddress(kPlaceholderOriginAddress,
                           static_cast<int32_t>(std::strlen(kPlaceholderOriginAddress)));
  encoder.SetOriginSessionVersion(0);
}

std::string PlaceholderOriginNote(const char* missing, std::string_view written) {
  // The writer puts the o= line second, right after v=.
  std::string line = "o=";
  // The leading newline keeps an "o=" inside another line from matching. For "v=0\r\no=- 0 0..."
  // start is 4, the line feed, and the text is cut before the next CR or LF. Without a match the
  // note ends in a bare "o=".
  const size_t start = written.find("\no=");
  if (start != std::string::npos) {
    const size_t end = written.find_first_of("\r\n", start + 1);
    line =
        written.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
  }
  return std::string("session: ") + missing + ", written with the placeholder " + line;
}

} // namespace pxtool
