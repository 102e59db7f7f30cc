// The JSON document of `px-sdp json` (schema in docs/px-sdp.md).
#pragma once

#include "description_model.h"
#include "output.h"
#include "sdp_handles.h"

#include <string>

namespace pxtool {

// Version of the document's schema, written as "schema_version". It grows
// only when a key changes meaning or disappears; new keys keep it.
constexpr int kJsonSchemaVersion = 1;

// The whole document of a parsed decoder, indented by two spaces, with a
// final line feed, written to out while the decoder is read (one section and
// one a= line at a time). Strings are the description's bytes; bytes that
// are not UTF-8 are replaced by U+FFFD, as JSON text must be UTF-8.
void StreamJson(pxsdp::ISdpDecoder& decoder, StdoutStream& out);

} // namespace pxtool
