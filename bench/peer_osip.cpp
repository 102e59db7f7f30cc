// GNU oSIP's SDP parser as a peer: sdp_message_init, sdp_message_parse,
// sdp_message_free, and sdp_message_to_str as its writer.
#include "engine.h"
#include "read_mix.h"

#include <osipparser2/osip_port.h>
#include <osipparser2/sdp_message.h>

#include <cstring>

namespace pxbench {
namespace {

// f(element) for every element of an oSIP list, walked by its nodes (the
// list's iterator; osip_list_get by position would walk from the head each
// time).
template <class T, class F> uint64_t Walk(uint64_t h, const osip_list_t& list, F&& f) {
  // f returns the new h, which goes into the next call, so the order of the list counts. An empty
  // list has a null node and gives h back unchanged. The element is a void*, so T must be the type
  // the list really holds.
  for (const __node_t* n = list.node; n; n = n->next)
    h = f(h, static_cast<const T*>(n->element));
  return h;
}

// Gives the lists of plain strings a reader with the same shape as the struct readers.
uint64_t ReadText(uint64_t h, const char* s) { return MixText(h, s); }

// A null connection mixes in 1, so that its absence still leaves a mark in the checksum.
uint64_t ReadConnection(uint64_t h, const sdp_connection_t* c) {
  if (!c) return Mix(h, 1);
  h = MixText(MixText(MixText(h, c->c_nettype), c->c_addrtype), c->c_addr);
  // The multicast values are texts here; a null one mixes in 7 through MixText.
  return MixText(MixText(h, c->c_addr_multicast_ttl), c->c_addr_multicast_int);
}

uint64_t ReadBandwidth(uint64_t h, const sdp_bandwidth_t* b) {
  return MixText(MixText(h, b->b_bwtype), b->b_bandwidth);
}

uint64_t ReadAttribute(uint64_t h, const sdp_attribute_t* a) {
  return MixText(MixText(h, a->a_att_field), a->a_att_value);
}

// A missing key mixes in 1, as a missing connection does.
uint64_t ReadKey(uint64_t h, const sdp_key_t* k) {
  return k ? MixText(MixText(h, k->k_keytype), k->k_keydata) : Mix(h, 1);
}

// Every field of the parsed message, straight from its structures.
uint64_t ReadMessage(const sdp_message_t* m) {
  uint64_t h = MixText(kMixSeed, m->v_version);
  h = MixText(MixText(MixText(h, m->o_username), m->o_sess_id), m->o_sess_version);
  h = MixText(MixText(MixText(h, m->o_nettype), m->o_addrtype), m->o_addr);
  h = MixText(MixText(MixText(h, m->s_name), m->i_info), m->u_uri);
  h = Walk<char>(h, m->e_emails, ReadText);
  h = Walk<char>(h, m->p_phones, ReadText);
  h = ReadConnection(h, m->c_connection);
  h = Walk<sdp_bandwidth_t>(h, m->b_bandwidths, ReadBandwidth);
  // The lambda walks a nested list: x carries the checksum through start, stop and then each
  // repeat of this description.
  h = Walk<sdp_time_descr_t>(h, m->t_descrs, [](uint64_t x, const sdp_time_descr_t* t) {
    x = MixText(MixText(x, t->t_start_time), t->t_stop_time);
    return Walk<char>(x, t->r_repeats, ReadText);
  });
  // All zone adjustments sit in one text, so there is no list to walk.
  h = MixText(h, m->z_adjustments);
  h = ReadKey(h, m->k_key);
  h = Walk<sdp_attribute_t>(h, m->a_attributes, ReadAttribute);
  // Sections come last, and each is folded whole, from its m= values to its key, before the next
  // begins.
  return Walk<sdp_media_t>(h, m->m_medias, [](uint64_t x, const sdp_media_t* s) {
    x = MixText(MixText(MixText(x, s->m_media), s->m_port), s->m_number_of_port);
    x = Walk<char>(MixText(x, s->m_proto), s->m_payloads, ReadText);
    x = MixText(x, s->i_info);
    x = Walk<sdp_connection_t>(x, s->c_connections, ReadConnection);
    x = Walk<sdp_bandwidth_t>(x, s->b_bandwidths, ReadBandwidth);
    x = Walk<sdp_attribute_t>(x, s->a_attributes, ReadAttribute);
    return ReadKey(x, s->k_key);
  });
}

// Keeps no state; each handle is an sdp_message_t that must go back to FreeKept or ReleaseWrite.
class COsipEngine : public Engine {
public:
  const char* Name() const override { return "osip"; }

  // sdp_message_parse reads a NUL-terminated text; std::string keeps one.
  bool ParseFree(const Text& text) override {
    sdp_message_t* sdp = nullptr;
    if (sdp_message_init(&sdp) != OSIP_SUCCESS) return false;
    const int r = sdp_message_parse(sdp, text.data.c_str());
    // Frees the message after a failed parse too; r was saved first for the answer.
    sdp_message_free(sdp);
    return r == OSIP_SUCCESS;
  }

  void* ParseKeep(const Text& text) override {
    sdp_message_t* sdp = nullptr;
    if (sdp_message_init(&sdp) != OSIP_SUCCESS) return nullptr;
    // On success the caller owns sdp; otherwise it is freed below.
    if (sdp_message_parse(sdp, text.data.c_str()) == OSIP_SUCCESS) return sdp;
    sdp_message_free(sdp);
    return nullptr;
  }

  void FreeKept(void* kept) override { sdp_message_free(static_cast<sdp_message_t*>(kept)); }

  std::string RejectReason(const Text& text) override {
    sdp_message_t* sdp = nullptr;
    sdp_message_init(&sdp);
    const int r = sdp_message_parse(sdp, text.data.c_str());
    sdp_message_free(sdp);
    // The raw return code as a number; 0 is OSIP_SUCCESS, and the library's error codes are
    // negative.
    return "sdp_message_parse " + std::to_string(r);
  }

  bool HasReader() const override { return true; }

  uint64_t ParseRead(const Text& text, bool* accepted) override {
    sdp_message_t* sdp = nullptr;
    *accepted = false;
    if (sdp_message_init(&sdp) != OSIP_SUCCESS) return 0;
    *accepted = sdp_message_parse(sdp, text.data.c_str()) == OSIP_SUCCESS;
    // Reads while the message is still alive; a rejected text is not read and gives 0.
    const uint64_t h = *accepted ? ReadMessage(sdp) : 0;
    sdp_message_free(sdp);
    return h;
  }

  bool HasWriter() const override { return true; }

  void* PrepareWrite(const Text& text) override {
    sdp_message_t* sdp = nullptr;
    if (sdp_message_init(&sdp) != OSIP_SUCCESS) return nullptr;
    if (sdp_message_parse(sdp, text.data.c_str()) != OSIP_SUCCESS) {
      sdp_message_free(sdp);
      return nullptr;
    }
    return sdp;
  }

  size_t Write(void* prepared) override {
    char* out = nullptr;
    // The library allocates out, so it is released with the library's own osip_free once the
    // length is taken; a failure or a null text counts as 0.
    if (sdp_message_to_str(static_cast<sdp_message_t*>(prepared), &out) != OSIP_SUCCESS || !out) {
      return 0;
    }
    const size_t n = std::strlen(out);
    osip_free(out);
    return n;
  }

  void ReleaseWrite(void* prepared) override {
    sdp_message_free(static_cast<sdp_message_t*>(prepared));
  }
};

} // namespace

std::unique_ptr<Engine> MakeOsipEngine() { return std::make_unique<COsipEngine>(); }

} // namespace pxbench
