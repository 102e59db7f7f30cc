// GStreamer's GstSDPMessage as a peer: gst_sdp_message_new,
// gst_sdp_message_parse_buffer, gst_sdp_message_free, and
// gst_sdp_message_as_text as its writer.
#include "engine.h"
#include "read_mix.h"

#include <gst/sdp/gstsdpmessage.h>

namespace pxbench {
namespace {

// g_array_index casts the array's raw data to T without checking type or bounds, so T must be the
// stored element type and i below len. The reference points into the array; nothing is copied.
template <class T> const T& At(const GArray* a, guint i) { return g_array_index(a, T, i); }

uint64_t ReadConnection(uint64_t h, const GstSDPConnection& c) {
  h = MixText(MixText(MixText(h, c.nettype), c.addrtype), c.address);
  return Mix(Mix(h, c.ttl), c.addr_number);
}

// Like the list readers below, it passes h through the elements in order; an empty list returns h
// unchanged.
uint64_t ReadBandwidths(uint64_t h, const GArray* list) {
  for (guint i = 0; i < list->len; ++i) {
    const GstSDPBandwidth& b = At<GstSDPBandwidth>(list, i);
    h = Mix(MixText(h, b.bwtype), b.bandwidth);
  }
  return h;
}

uint64_t ReadAttributes(uint64_t h, const GArray* list) {
  for (guint i = 0; i < list->len; ++i) {
    const GstSDPAttribute& a = At<GstSDPAttribute>(list, i);
    h = MixText(MixText(h, a.key), a.value);
  }
  return h;
}

// The elements are pointers to strings, not characters, hence T is gchar* in the call.
uint64_t ReadTexts(uint64_t h, const GArray* list) {
  for (guint i = 0; i < list->len; ++i)
    h = MixText(h, At<gchar*>(list, i));
  return h;
}

// Every field of the parsed message, straight from its structures.
uint64_t ReadMessage(const GstSDPMessage* m) {
  // Version, session id and session version are texts in this structure, so they go in by length
  // and first byte, not as numbers.
  uint64_t h = MixText(kMixSeed, m->version);
  const GstSDPOrigin& o = m->origin;
  h = MixText(MixText(MixText(h, o.username), o.sess_id), o.sess_version);
  h = MixText(MixText(MixText(h, o.nettype), o.addrtype), o.addr);
  h = MixText(MixText(MixText(h, m->session_name), m->information), m->uri);
  // The inner call runs first: emails, then phones.
  h = ReadTexts(ReadTexts(h, m->emails), m->phones);
  h = ReadConnection(h, m->connection);
  h = ReadBandwidths(h, m->bandwidths);
  // Each time description nests its own list of repeat texts, mixed in after its start and stop.
  for (guint i = 0; i < m->times->len; ++i) {
    const GstSDPTime& t = At<GstSDPTime>(m->times, i);
    h = ReadTexts(MixText(MixText(h, t.start), t.stop), t.repeat);
  }
  for (guint i = 0; i < m->zones->len; ++i) {
    const GstSDPZone& z = At<GstSDPZone>(m->zones, i);
    h = MixText(MixText(h, z.time), z.typed_time);
  }
  h = MixText(MixText(h, m->key.type), m->key.data);
  h = ReadAttributes(h, m->attributes);
  for (guint i = 0; i < m->medias->len; ++i) {
    const GstSDPMedia& s = At<GstSDPMedia>(m->medias, i);
    h = Mix(Mix(MixText(h, s.media), s.port), s.num_ports);
    h = ReadTexts(MixText(h, s.proto), s.fmts);
    h = MixText(h, s.information);
    // Unlike the session, which has a single connection, a section holds a list of them.
    for (guint c = 0; c < s.connections->len; ++c)
      h = ReadConnection(h, At<GstSDPConnection>(s.connections, c));
    h = ReadBandwidths(h, s.bandwidths);
    h = MixText(MixText(h, s.key.type), s.key.data);
    h = ReadAttributes(h, s.attributes);
  }
  return h;
}

// Keeps no state; a handle is a GstSDPMessage that the caller gives back to FreeKept or
// ReleaseWrite.
class CGstEngine : public Engine {
public:
  const char* Name() const override { return "gst"; }

  bool ParseFree(const Text& text) override {
    GstSDPMessage* msg = nullptr;
    if (gst_sdp_message_new(&msg) != GST_SDP_OK) return false;
    const GstSDPResult r =
        gst_sdp_message_parse_buffer(reinterpret_cast<const guint8*>(text.data.data()),
                                     static_cast<guint>(text.data.size()), msg);
    // The message is freed whatever the result, since a failed parse leaves it allocated.
    gst_sdp_message_free(msg);
    return r == GST_SDP_OK;
  }

  void* ParseKeep(const Text& text) override {
    GstSDPMessage* msg = nullptr;
    if (gst_sdp_message_new(&msg) != GST_SDP_OK) return nullptr;
    // On success ownership passes to the caller; on failure the message is freed here and null
    // says so.
    if (gst_sdp_message_parse_buffer(reinterpret_cast<const guint8*>(text.data.data()),
                                     static_cast<guint>(text.data.size()), msg) == GST_SDP_OK) {
      return msg;
    }
    gst_sdp_message_free(msg);
    return nullptr;
  }

  void FreeKept(void* kept) override { gst_sdp_message_free(static_cast<GstSDPMessage*>(kept)); }

  std::string RejectReason(const Text& text) override {
    GstSDPMessage* msg = nullptr;
    gst_sdp_message_new(&msg);
    const GstSDPResult r =
        gst_sdp_message_parse_buffer(reinterpret_cast<const guint8*>(text.data.data()),
                                     static_cast<guint>(text.data.size()), msg);
    gst_sdp_message_free(msg);
    // The library's result code as a number, so a text it accepts gives "GstSDPResult 0".
    return "GstSDPResult " + std::to_string(static_cast<int>(r));
  }

  bool HasReader() const override { return true; }

  uint64_t ParseRead(const Text& text, bool* accepted) override {
    GstSDPMessage* msg = nullptr;
    *accepted = false;
    // *accepted is already false here, so the early return leaves a defined answer.
    if (gst_sdp_message_new(&msg) != GST_SDP_OK) return 0;
    *accepted =
        gst_sdp_message_parse_buffer(reinterpret_cast<const guint8*>(text.data.data()),
                                     static_cast<guint>(text.data.size()), msg) == GST_SDP_OK;
    // The checksum must be taken before the free, as ReadMessage follows pointers into the
    // message.
    const uint64_t h = *accepted ? ReadMessage(msg) : 0;
    gst_sdp_message_free(msg);
    return h;
  }

  bool HasWriter() const override { return true; }

  // Parses up front, so that Write has only the serializing left to do.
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
    // The returned string is newly allocated and owned by the caller, so g_free is part of each
    // call. Its length is returned without the terminator.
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
