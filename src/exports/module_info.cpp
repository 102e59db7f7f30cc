#include "exports/module_info.h"

#include "module_identity.h"

#include <px_parser_sdp.h>

#include <cstring>

namespace {
// The version resource's texts as one string in the binary, so that
// `strings libpx_parser_sdp.so.10` shows what the Windows build's resource
// carries. Marked used so that no optimisation drops it.
__attribute__((used)) const char kModuleIdentity[] =
    "ModuleName=" PX_SDP_MODULE_NAME "; FileVersion=" PX_SDP_VERSION_TEXT
    "; ProductVersion=" PX_SDP_VERSION_TEXT "; FileDescription=SDP Parser Engine"
    "; InternalName=" PX_SDP_MODULE_NAME "; OriginalFilename=" PX_SDP_FILE_NAME
    "; Comments=official release build; PrivateBuild=SDP Parser Engine"
    "; ProductName=px_parser_sdp; CompanyName=px_parser_sdp developers"
    "; Platform=" PX_PARSER_SDP_PLATFORM_TEXT;

static_assert(sizeof(PX_PARSER_SDP_VERSION_TEXT) - 1 == 12, "version text is 12 characters");
static_assert(sizeof(PX_PARSER_SDP_PLATFORM_TEXT) - 1 == 14, "platform text is 14 characters");
} // namespace

namespace px {

int32_t QueryModuleInfo(int32_t type, void* out) {
  if (!out) return 1;
  switch (type) {
  case 3: {
    const int32_t one = 1;
    std::memcpy(out, &one, sizeof one);
    return 0;
  }
  case 4:
    std::memcpy(out, PX_PARSER_SDP_VERSION_TEXT, 12);
    return 0;
  case 5:
    std::memcpy(out, PX_PARSER_SDP_PLATFORM_TEXT, 14);
    return 0;
  default:
    return 1;
  }
}

const char* ModuleIdentity() { return kModuleIdentity; }

} // namespace px

extern "C" PX_SDP_API void* GetSdpGetAPIExt(int32_t id) {
  if (id != 1) return nullptr;
  return reinterpret_cast<void*>(&px::QueryModuleInfo);
}
