// Our library as an Engine: create + Parse + Release through ISdpDecoder, and
// Encode of an encoder that parsed the description as its writer.
#include "engine.h"
#include "ours.h"

namespace pxbench {
namespace {

// Holds no state: each parse makes its own decoder, and the void* handles are interface pointers
// that the caller must return to FreeKept or ReleaseWrite.
class COursEngine : public Engine {
public:
  const char* Name() const override { return "ours"; }

  bool ParseFree(const Text& text) override {
    sdp::ISdpDecoder* d = NewDecoder();
    if (!d) return false;
    const bool ok = d->Parse(text.data.data(), static_cast<uint32_t>(text.data.size()));
    d->Release();
    return ok;
  }

  void* ParseKeep(const Text& text) override {
    sdp::ISdpDecoder* d = NewDecoder();
    if (!d) return nullptr;
    if (d->Parse(text.data.data(), static_cast<uint32_t>(text.data.size()))) return d;
    d->Release();
    return nullptr;
  }

  // The cast must name the same type that ParseKeep turned into void*.
  void FreeKept(void* kept) override { static_cast<sdp::ISdpDecoder*>(kept)->Release(); }

  std::string RejectReason(const Text& text) override {
    if (!HaveDecoder()) return "library has no decoder yet";
    return ParseFree(text) ? "accepted" : "Parse returned false";
  }

  bool HasReader() const override { return HaveDecoder(); }

  uint64_t ParseRead(const Text& text, bool* accepted) override {
    // With no decoder, && stops before Parse, *accepted becomes false and the checksum is 0.
    sdp::ISdpDecoder* d = NewDecoder();
    *accepted = d && d->Parse(text.data.data(), static_cast<uint32_t>(text.data.size()));
    // ReadEverything calls into d, so it must run before Release.
    const uint64_t h = *accepted ? ReadEverything(d) : 0;
    if (d) d->Release();
    return h;
  }

  bool HasWriter() const override { return HaveEncoder(); }

  void* PrepareWrite(const Text& text) override {
    // The reason is dropped; the caller sees only null.
    std::string why;
    return BuildEncoder(text, &why);
  }

  size_t Write(void* prepared) override {
    // Encodes the prepared encoder anew on each call and returns the text's length; 0 stands for
    // no decoder side or no text.
    sdp::ISdpDecoder* written = static_cast<sdp::ISdpEncoder*>(prepared)->Encode();
    if (!written) return 0;
    uint32_t length = 0;
    return written->GetSdpText(&length) ? length : 0;
  }

  void ReleaseWrite(void* prepared) override {
    static_cast<sdp::ISdpEncoder*>(prepared)->Release();
  }
};

} // namespace

std::unique_ptr<Engine> MakeOursEngine() { return std::make_unique<COursEngine>(); }

} // namespace pxbench
