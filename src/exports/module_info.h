// The module-information query reached through GetSdpGetAPIExt(1).
#pragma once

#include <cstdint>

namespace px {
// type 3: the int32 1; type 4: the 12 characters of the version text; type 5:
// the 14 characters of the platform text (no terminator, no length check: the
// caller provides the room). 0 when an answer was written, 1 otherwise.
int32_t QueryModuleInfo(int32_t type, void* out);
// The identity text that the binary carries (what a Windows build keeps in
// its version resource), for tools that want to show it.
const char* ModuleIdentity();
} // namespace px
