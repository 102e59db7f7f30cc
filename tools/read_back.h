// What rewrite's written text does not give back: the text is parsed again
// and compared with the edited description it was written from.
#pragma once

#include "sdp_handles.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pxtool {

// Parses text on a new decoder and notes every value that the edited
// description (the encoder's decoder side) has and the text does not give
// back as it has it (the session version aside, which is what was written),
// as "WHERE: WHAT read back as AFTER instead of BEFORE".
void NoteReadBack(pxsdp::ISdpDecoder& edited, const char* text, uint32_t length,
                  std::vector<std::string>& notes);

} // namespace pxtool
