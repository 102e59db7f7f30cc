// GNU oSIP's SDP parser (sdp_message_parse, on a NUL-terminated text).
#include "receivers/peers.h"

#include <osipparser2/osip_port.h>
#include <osipparser2/sdp_message.h>

namespace pxreceivers {

bool OsipAccepts(const std::string& text) {
  sdp_message_t* sdp = nullptr;
  if (sdp_message_init(&sdp) != OSIP_SUCCESS) return false;
  const int r = sdp_message_parse(sdp, text.c_str());
  sdp_message_free(sdp);
  return r == OSIP_SUCCESS;
}

} // namespace pxreceivers
