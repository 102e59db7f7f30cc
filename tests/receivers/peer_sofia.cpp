// Sofia-SIP's SDP parser (sdp_parse): accepted when it yields a session.
#include "receivers/peers.h"

#include <sofia-sip/sdp.h>
#include <sofia-sip/su_alloc.h>

namespace pxreceivers {

bool SofiaAccepts(const std::string& text) {
  su_home_t* home = static_cast<su_home_t*>(su_home_new(sizeof(su_home_t)));
  if (!home) return false;
  sdp_parser_t* p = sdp_parse(home, text.data(), static_cast<issize_t>(text.size()), 0);
  const bool ok = p && sdp_session(p) != nullptr;
  if (p) sdp_parser_free(p);
  su_home_unref(home);
  return ok;
}

} // namespace pxreceivers
