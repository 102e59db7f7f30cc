// Sofia-SIP's SDP parser as a peer: sdp_parse, sdp_session, sdp_parser_free,
// and sdp_print / sdp_message / sdp_printer_free as its writer. Parsers and
// printers are cloned from one long-lived su_home, the library's usual way.
#include "engine.h"

#include <sofia-sip/sdp.h>
#include <sofia-sip/su_alloc.h>

#include <cstring>

namespace pxbench {
namespace {

class CSofiaEngine : public Engine {
public:
  CSofiaEngine() : m_home(static_cast<su_home_t*>(su_home_new(sizeof(su_home_t)))) {}
  ~CSofiaEngine() override { su_home_unref(m_home); }

  const char* Name() const override { return "sofia"; }

  bool ParseFree(const Text& text) override {
    sdp_parser_t* p =
        sdp_parse(m_home, text.data.data(), static_cast<issize_t>(text.data.size()), 0);
    const bool ok = p && sdp_session(p) != nullptr;
    if (p) sdp_parser_free(p);
    return ok;
  }

  std::string RejectReason(const Text& text) override {
    sdp_parser_t* p =
        sdp_parse(m_home, text.data.data(), static_cast<issize_t>(text.data.size()), 0);
    const char* why = p ? sdp_parsing_error(p) : "no parser";
    std::string out = why ? why : "(no message)";
    if (p) sdp_parser_free(p);
    return out;
  }

  bool HasWriter() const override { return true; }

  void* PrepareWrite(const Text& text) override {
    sdp_parser_t* p =
        sdp_parse(m_home, text.data.data(), static_cast<issize_t>(text.data.size()), 0);
    if (!p || !sdp_session(p)) {
      if (p) sdp_parser_free(p);
      return nullptr;
    }
    return p;
  }

  size_t Write(void* prepared) override {
    sdp_session_t* s = sdp_session(static_cast<sdp_parser_t*>(prepared));
    sdp_printer_t* pr = sdp_print(m_home, s, nullptr, 0, 0);
    size_t n = 0;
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
