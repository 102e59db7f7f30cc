// The host's resource callback handed to our library: "malloc" and "free"
// count their calls and bytes, then use the C library's pair. A real host
// passes hooks of this kind, so the timed runs use it too.
#pragma once

#include <px_parser_sdp.h>

#include <cstdint>

namespace pxbench {

struct HookCounts {
  uint64_t allocs = 0;
  uint64_t bytes = 0;
  uint64_t frees = 0;
};

void* CountingGetRc(const char* name);
HookCounts HookSnapshot();

} // namespace pxbench
