// GNU oSIP's SDP parser as a peer: sdp_message_init, sdp_message_parse,
// sdp_message_free, and sdp_message_to_str as its writer.
#include "engine.h"

#include <osipparser2/osip_port.h>
#include <osipparser2/sdp_message.h>

#include <cstring>

namespace pxbench {
namespace {

class COsipEngine : public Engine {
public:
  const char* Name() const override { return "osip"; }

  // sdp_message_parse reads a NUL-terminated text; std::string keeps one.
  bool ParseFree(const Text& text) override {
    sdp_message_t* sdp = nullptr;
    if (sdp_message_init(&sdp) != OSIP_SUCCESS) return false;
    const int r = sdp_message_parse(sdp, text.data.c_str());
    sdp_message_free(sdp);
    return r == OSIP_SUCCESS;
  }

  std::string RejectReason(const Text& text) override {
    sdp_message_t* sdp = nullptr;
    sdp_message_init(&sdp);
    const int r = sdp_message_parse(sdp, text.data.c_str());
    sdp_message_free(sdp);
    return "sdp_message_parse " + std::to_string(r);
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
