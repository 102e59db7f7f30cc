// --version: the tool's own version and what the library's module
// information query reports.
#include "commands.h"

#include <px_parser_sdp.h>

#include <cstring>

namespace pxtool {

std::string VersionText() {
  namespace pxsdp = Plexwood::NetworkStreaming;
  std::string text = std::string("px-sdp ") + PX_SDP_TOOL_VERSION + "\n";
  auto query = reinterpret_cast<pxsdp::SdpQueryModuleInfoFn>(GetSdpGetAPIExt(1));
  if (!query) return text + "px_parser_sdp library: no module information";
  // The texts come without terminator: zero-filled buffers larger than them.
  char version[32] = {};
  char platform[32] = {};
  int32_t info = 0;
  text += "px_parser_sdp library: version ";
  text += query(4, version) == 0 ? version : "(not reported)";
  text += ", platform ";
  text += query(5, platform) == 0 ? platform : "(not reported)";
  text += ", module info ";
  text += query(3, &info) == 0 ? std::to_string(info) : "(not reported)";
  return text;
}

} // namespace pxtool
