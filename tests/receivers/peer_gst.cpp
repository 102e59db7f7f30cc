// GStreamer's SDP parser (gst_sdp_message_parse_buffer).
#include "receivers/peers.h"

#include <gst/sdp/gstsdpmessage.h>

namespace pxreceivers {

bool GstreamerAccepts(const std::string& text) {
  GstSDPMessage* msg = nullptr;
  // No message counts as a rejection: the calling test then skips an original, but fails on a
  // written text.
  if (gst_sdp_message_new(&msg) != GST_SDP_OK) return false;
  const GstSDPResult r = gst_sdp_message_parse_buffer(reinterpret_cast<const guint8*>(text.data()),
                                                      static_cast<guint>(text.size()), msg);
  // Freed whether or not the parse succeeded; only r outlives it.
  gst_sdp_message_free(msg);
  return r == GST_SDP_OK;
}

} // namespace pxreceivers
