// Sofia-SIP's SDP parser as a peer: sdp_parse, sdp_session, sdp_parser_free,
// and sdp_print / sdp_message / sdp_printer_free as its writer. Parsers and
// printers are cloned from one long-lived su_home, the library's usual way.
#include "engine.h"
#include "read_mix.h"

#include <sofia-sip/sdp.h>
#include <sofia-sip/su_alloc.h>

#include <cstring>

namespace pxbench {
namespace {

// Follows l_next to the end; a null list leaves h unchanged, so callers need no test.
uint64_t ReadTexts(uint64_t h, const sdp_list_t* l) {
  for (; l; l = l->l_next)
    h = MixText(h, l->l_text);
  return h;
}

// Serves both the origin's address and the c= lines, which share this structure. The network and
// address types are enums here and go in as numbers.
uint64_t ReadConnections(uint64_t h, const sdp_connection_t* c) {
  for (; c; c = c->c_next) {
    h = Mix(Mix(h, c->c_nettype), c->c_addrtype);
    h = Mix(Mix(Mix(MixText(h, c->c_address), c->c_ttl), c->c_mcast), c->c_groups);
  }
  return h;
}

uint64_t ReadBandwidths(uint64_t h, const sdp_bandwidth_t* b) {
  for (; b; b = b->b_next)
    h = Mix(MixText(Mix(h, b->b_modifier), b->b_modifier_name), b->b_value);
  return h;
}

uint64_t ReadAttributes(uint64_t h, const sdp_attribute_t* a) {
  for (; a; a = a->a_next)
    h = MixText(MixText(h, a->a_name), a->a_value);
  return h;
}

// A null key mixes in 1, whereas the null lists above add nothing.
uint64_t ReadKey(uint64_t h, const sdp_key_t* k) {
  return k ? MixText(MixText(Mix(h, k->k_method), k->k_method_name), k->k_material) : Mix(h, 1);
}

// Every field of the parsed session, straight from its structures (the
// rtpmap entries Sofia-SIP builds from the a=rtpmap and a=fmtp lines too).
uint64_t ReadSession(const sdp_session_t* s) {
  // sdp_version is an array of one number, hence the [0].
  uint64_t h = Mix(kMixSeed, s->sdp_version[0]);
  if (const sdp_origin_t* o = s->sdp_origin) {
    h = Mix(Mix(MixText(h, o->o_username), o->o_id), o->o_version);
    h = ReadConnections(h, o->o_address);
  }
  h = MixText(MixText(MixText(h, s->sdp_subject), s->sdp_information), s->sdp_uri);
  // Emails go in before phones, because the inner call runs first.
  h = ReadTexts(ReadTexts(h, s->sdp_emails), s->sdp_phones);
  h = ReadConnections(h, s->sdp_connection);
  h = ReadBandwidths(h, s->sdp_bandwidths);
  for (const sdp_time_t* t = s->sdp_time; t; t = t->t_next) {
    h = Mix(Mix(h, t->t_start), t->t_stop);
    if (const sdp_repeat_t* r = t->t_repeat) {
      h = Mix(Mix(h, r->r_interval), r->r_duration);
      for (int i = 0; i < r->r_number_of_offsets; ++i)
        h = Mix(h, r->r_offsets[i]);
    }
    // An adjustment's offset can be negative; the cast makes -3600 wrap to 2^64 - 3600, a fixed
    // value for Mix.
    if (const sdp_zone_t* z = t->t_zone) {
      for (int i = 0; i < z->z_number_of_adjustments; ++i)
        h = Mix(Mix(h, z->z_adjustments[i].z_at),
                static_cast<uint64_t>(z->z_adjustments[i].z_offset));
    }
  }
  h = ReadKey(h, s->sdp_key);
  h = ReadAttributes(MixText(h, s->sdp_charset), s->sdp_attributes);
  for (const sdp_media_t* m = s->sdp_media; m; m = m->m_next) {
    h = Mix(Mix(MixText(Mix(h, m->m_type), m->m_type_name), m->m_port), m->m_number_of_ports);
    h = ReadTexts(MixText(Mix(h, m->m_proto), m->m_proto_name), m->m_format);
    for (const sdp_rtpmap_t* r = m->m_rtpmaps; r; r = r->rm_next) {
      h = Mix(MixText(MixText(MixText(h, r->rm_encoding), r->rm_params), r->rm_fmtp), r->rm_rate);
      h = Mix(Mix(Mix(h, r->rm_predef), r->rm_pt), r->rm_any);
    }
    h = ReadConnections(MixText(h, m->m_information), m->m_connections);
    // Bandwidths go in before the key, again from the inside out.
    h = ReadKey(ReadBandwidths(h, m->m_bandwidths), m->m_key);
    h = Mix(Mix(ReadAttributes(h, m->m_attributes), m->m_rejected), m->m_mode);
  }
  return h;
}

// Parsers and printers all come from m_home, so the engine must outlive every handle it has given
// out.
class CSofiaEngine : public Engine {
public:
  // The home is created once with the engine and shared by all its calls; sdp_parse and sdp_print
  // take it as their parent.
  CSofiaEngine() : m_home(static_cast<su_home_t*>(su_home_new(sizeof(su_home_t)))) {}
  ~CSofiaEngine() override { su_home_unref(m_home); }

  const char* Name() const override { return "sofia"; }

  bool ParseFree(const Text& text) override {
    sdp_parser_t* p =
        sdp_parse(m_home, text.data.data(), static_cast<issize_t>(text.data.size()), 0);
    // sdp_parse can return a parser even for a rejected text; sdp_session is then null. Both tests
    // are needed, and a parser is freed in either case.
    const bool ok = p && sdp_session(p) != nullptr;
    if (p) sdp_parser_free(p);
    return ok;
  }

  void* ParseKeep(const Text& text) override {
    sdp_parser_t* p =
        sdp_parse(m_home, text.data.data(), static_cast<issize_t>(text.data.size()), 0);
    // Hands out the parser rather than the session, because the session lives in the parser and
    // goes with it.
    if (p && sdp_session(p)) return p;
    if (p) sdp_parser_free(p);
    return nullptr;
  }

  void FreeKept(void* kept) override { sdp_parser_free(static_cast<sdp_parser_t*>(kept)); }

  std::string RejectReason(const Text& text) override {
    sdp_parser_t* p =
        sdp_parse(m_home, text.data.data(), static_cast<issize_t>(text.data.size()), 0);
    // The error text belongs to the parser, so it is copied into out before the parser is freed.
    const char* why = p ? sdp_parsing_error(p) : "no parser";
    std::string out = why ? why : "(no message)";
    if (p) sdp_parser_free(p);
    return out;
  }

  bool HasReader() const override { return true; }

  uint64_t ParseRead(const Text& text, bool* accepted) override {
    sdp_parser_t* p =
        sdp_parse(m_home, text.data.data(), static_cast<issize_t>(text.data.size()), 0);
    // s is null for both failures, a missing parser and a rejected text, and alone decides
    // *accepted and the checksum.
    const sdp_session_t* s = p ? sdp_session(p) : nullptr;
    *accepted = s != nullptr;
    const uint64_t h = s ? ReadSession(s) : 0;
    if (p) sdp_parser_free(p);
    return h;
  }

  bool HasWriter() const override { return true; }

  void* PrepareWrite(const Text& text) override {
    sdp_parser_t* p =
        sdp_parse(m_home, text.data.data(), static_cast<issize_t>(text.data.size()), 0);
    if (!p || !sdp_session(p)) {
      // A rejected text can still leave a parser behind, which has to be freed before null is
      // returned.
      if (p) sdp_parser_free(p);
      return nullptr;
    }
    return p;
  }

  size_t Write(void* prepared) override {
    sdp_session_t* s = sdp_session(static_cast<sdp_parser_t*>(prepared));
    // With a null buffer of size 0 the printer allocates its own from m_home.
    sdp_printer_t* pr = sdp_print(m_home, s, nullptr, 0, 0);
    size_t n = 0;
    // n stays 0 unless the printer exists, reports no error and has a message; the size is read
    // before the printer is freed.
    if (pr && !sdp_printing_error(pr) && sdp_message(pr)) n = sdp_message_size(pr);
    if (pr) sdp_printer_free(pr);
    return n;
  }

  void ReleaseWrite(void* prepared) override {
    sdp_parser_free(static_cast<sdp_parser_t*>(prepared));
  }

private:
  su_home_t* m_home;
};

} // namespace

std::unique_ptr<Engine> MakeSofiaEngine() { return std::make_unique<CSofiaEngine>(); }

} // namespace pxbench
