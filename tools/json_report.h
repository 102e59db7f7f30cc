// The JSON document of `px-sdp json` (schema in docs/px-sdp.md).
#pragma once

#include "description_model.h"

#include <string>

namespace pxtool {

// Version of the document's schema, written as "schema_version". It grows
// only when a key changes meaning or disappears; new keys keep it.
constexpr int kJsonSchemaVersion = 1;

// The whole document, indented by two spaces, with a final line feed.
// Strings are the description's bytes; bytes that are not UTF-8 are replaced
// by U+FFFD, as JSON text must be UTF-8.
std::string RenderJson(const DescriptionInfo& description);

} // namespace pxtool
