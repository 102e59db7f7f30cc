// GStreamer's GstSDPMessage as a peer: gst_sdp_message_new,
// gst_sdp_message_parse_buffer, gst_sdp_message_free, and
// gst_sdp_message_as_text as its writer.
#include "engine.h"

#include <gst/sdp/gstsdpmessage.h>

namespace pxbench {
namespace {

class CGstEngine : public Engine {
public:
  const char* Name() const override { return "gst"; }

  bool ParseFree(const Text& text) override {
    GstSDPMessage* msg = nullptr;
    if (gst_sdp_message_new(&msg) != GST_SDP_OK) return false;
    const GstSDPResult r =
        gst_sdp_message_parse_buffer(reinterpret_cast<const guint8*>(text.data.data()),
                                     static_cast<guint>(text.data.size()), msg);
    gst_sdp_message_free(msg);
    return r == GST_SDP_OK;
  }

  std::string RejectReason(const Text& text) override {
    GstSDPMessage* msg = nullptr;
    gst_sdp_message_new(&msg);
    const GstSDPResult r =
        gst_sdp_message_parse_buffer(reinterpret_cast<const guint8*>(text.data.data()),
                                     static_cast<guint>(text.data.size()), msg);
    gst_sdp_message_free(msg);
    return "GstSDPResult " + std::to_string(static_cast<int>(r));
  }

  bool HasWriter() const override { return true; }

  void* PrepareWrite(const Text& text) override {
    GstSDPMessage* msg = nullptr;
    if (gst_sdp_message_new(&msg) != GST_SDP_OK) return nullptr;
    if (gst_sdp_message_parse_buffer(reinterpret_cast<const guint8*>(text.data.data()),
                                     static_cast<guint>(text.data.size()), msg) != GST_SDP_OK) {
      gst_sdp_message_free(msg);
      return nullptr;
    }
    return msg;
  }

  size_t Write(void* prepared) override {
    gchar* out = gst_sdp_message_as_text(static_cast<GstSDPMessage*>(prepared));
    if (!out) return 0;
    const size_t n = strlen(out);
    g_free(out);
    return n;
  }

  void ReleaseWrite(void* prepared) override {
    gst_sdp_message_free(static_cast<GstSDPMessage*>(prepared));
  }
};

} // namespace

std::unique_ptr<Engine> MakeGstEngine() { return std::make_unique<CGstEngine>(); }

} // namespace pxbench
