// The input is a program: each step picks an operation of ISdpEncoder or of
// one of its ISdpMediaInfoEncoder sections (setters, adds, removes, media
// removal, Parse through the encoder's decoder side, Encode) and takes its
// texts, lengths and numbers from the following bytes. Texts come with null
// pointers, zero, shorter, negative and minimal lengths, but a length never
// exceeds the buffer handed over (lengths describe the host's own text) and
// every buffer ends with a NUL (some operations read their text up to it).
// After each Encode the whole description is read back through the decoder
// interface (sdp_walk.h), encoded a second time (same text expected) and
// parsed by a fresh decoder. A setter given a text with a CR, an LF or a NUL
// within its length must leave the written text as it was.
#include "sdp_walk.h"

#include <px_parser_sdp.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {
using namespace Plexwood::NetworkStreaming;

void Fail(const char* what) {
  std::fprintf(stderr, "fuzz_encoder: %s\n", what);
  std::abort();
}

class Program {
public:
  Program(const uint8_t* data, size_t size) : m_p(data), m_n(size) {}
  bool Done() const { return m_n == 0; }
  uint8_t Byte() {
    if (m_n == 0) return 0;
    --m_n;
    return *m_p++;
  }
  uint32_t U32() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
      v = (v << 8) | Byte();
    return v;
  }
  int64_t I64() { return static_cast<int64_t>((static_cast<uint64_t>(U32()) << 32) | U32()); }
  // Small codes around the enumerations' ranges, sometimes any 32-bit value.
  int32_t Code() {
    const uint8_t b = Byte();
    if (b >= 0xf0) return static_cast<int32_t>(U32());
    return static_cast<int32_t>(b % 10) - 2;
  }
  int32_t Number() {
    const uint8_t b = Byte();
    if (b < 0x80) return b;
    return static_cast<int32_t>(U32());
  }
  // A byte string: a length byte (255: two more length bytes), then the bytes.
  std::string Chunk() {
    size_t len = Byte();
    if (len == 255) len = (static_cast<size_t>(Byte()) << 8) | Byte();
    if (len > m_n) len = m_n;
    std::string s(reinterpret_cast<const char*>(m_p), len);
    m_p += len;
    m_n -= len;
    return s;
  }

private:
  const uint8_t* m_p;
  size_t m_n;
};

// Texts that reach the interesting paths without the fuzzer having to find
// them byte by byte.
const char* const kWords[] = {
    "rtpmap",
    "RTPMAP",
    "rtp",
    "fmtp",
    "control",
    "framerate",
    "config",
    "sendrecv",
    "recvonly",
    "AS",
    "CT",
    "RR",
    "RS",
    "X-YZ",
    "TIAS",
    "192.0.2.1",
    "224.2.1.1",
    "ff15::101",
    "-",
    "0",
    "96 H264/90000",
    "97 H265/90000",
    "0 PCMU/8000",
    "8 PCMA/8000/1",
    "111 opus/48000/2",
    "96 mpeg4-generic/44100/2",
    "101 telephone-event/8000",
    "96 MP4V-ES/90000",
    "trackID=3",
    "96 packetization-mode=1;sprop-parameter-sets=Z0IAKeKQFAe2AtwEBAaQeJEV,aM48gA==",
    "96 streamtype=5;profile-level-id=15;mode=AAC-hbr;config=1210;sizeLength=13",
    "96 "
    "sprop-vps=QAEMAf//"
    "AWAAAAMAkAAAAwAAAwB4mZgJ;sprop-sps=QgEBAWAAAAMAkAAAAwAAAwB4oAPAgBDllmZpJMrgEAAAAwAQAAADAeCA",
    "1234567890",
    "-5",
    "2208988800",
    "enter",
    "base64:AAAA",
    "RTP/SAVP",
    "RTP/AVP/TCP",
    "UDP",
    "\r\n",
    "a=x\r\n",
    ""};

struct Text {
  std::vector<char> buf; // always NUL-terminated
  const char* ptr = nullptr;
  int32_t len = 0;
};

Text MakeText(Program& in, bool allowNull) {
  Text t;
  const uint8_t mode = in.Byte();
  std::string s;
  if (mode & 0x80) {
    s = kWords[in.Byte() % (sizeof kWords / sizeof kWords[0])];
  } else {
    s = in.Chunk();
  }
  t.buf.assign(s.begin(), s.end());
  t.buf.push_back('\0');
  t.ptr = t.buf.data();
  const int32_t size = static_cast<int32_t>(s.size());
  t.len = size;
  switch (mode & 7) {
  case 0:
    if (allowNull) t.ptr = nullptr;
    break;
  case 1:
    t.len = size ? static_cast<int32_t>(in.Byte() % (size + 1)) : 0;
    break;
  case 2:
    t.len = 0;
    break;
  case 3:
    t.len = -1 - static_cast<int32_t>(in.Byte());
    break;
  case 4:
    t.len = INT32_MIN;
    break;
  default: // exact length, the common host call
    break;
  }
  return t;
}

// True when t holds a CR, an LF or a NUL within its length: every setter
// refuses such a text whole, and the description stays as it was.
bool HoldsLineBreak(const Text& t) {
  if (!t.ptr || t.len <= 0) return false;
  for (int32_t i = 0; i < t.len; ++i) {
    if (t.ptr[i] == '\0' || t.ptr[i] == '\r' || t.ptr[i] == '\n') return true;
  }
  return false;
}

// A NUL-terminated text for the operations that take no length.
Text MakeCString(Program& in) {
  Text t = MakeText(in, true);
  t.len = 0;
  return t;
}

class Session {
public:
  explicit Session(ISdpEncoder* encoder) : m_enc(encoder) {}

  void Step(Program& in) {
    const uint8_t op = in.Byte();
    if (op >= 200) {
      MediaStep(in, op);
      return;
    }
    switch (op % 46) {
    case 0:
      m_enc->SetVersion(in.Code());
      break;
    case 1: {
      Text t = MakeText(in, true);
      Unchanged(HoldsLineBreak(t), [&] { m_enc->SetSessionName(t.ptr, t.len); });
      break;
    }
    case 2: {
      Text t = MakeText(in, true);
      Unchanged(HoldsLineBreak(t), [&] { m_enc->SetSessionInformation(t.ptr, t.len); });
      break;
    }
    case 3: {
      Text t = MakeText(in, true);
      Unchanged(HoldsLineBreak(t), [&] { m_enc->SetUri(t.ptr, t.len); });
      break;
    }
    case 4: {
      Text t = MakeText(in, true);
      Unchanged(HoldsLineBreak(t), [&] { m_enc->SetOriginUserName(t.ptr, t.len); });
      break;
    }
    case 5:
      m_enc->SetOriginSessionId(in.I64());
      break;
    case 6:
      m_enc->SetOriginSessionVersion(in.I64());
      break;
    case 7:
      m_enc->SetOriginNetType(in.Code());
      break;
    case 8:
      m_enc->SetOriginAddrType(in.Code());
      break;
    case 9: {
      Text t = MakeText(in, true);
      Unchanged(HoldsLineBreak(t), [&] { m_enc->SetOriginAddress(t.ptr, t.len); });
      break;
    }
    case 10:
      m_enc->SetConnectionNetType(in.Code());
      break;
    case 11:
      m_enc->SetConnectionAddrType(in.Code());
      break;
    case 12: {
      Text t = MakeText(in, true);
      Unchanged(HoldsLineBreak(t), [&] { m_enc->SetConnectionAddress(t.ptr, t.len); });
      break;
    }
    case 13:
      m_enc->SetConnectionTtl(in.Byte());
      break;
    case 14:
      m_enc->SetConnectionNumAddresses(in.Byte());
      break;
    case 15:
      m_enc->SetKeyMethod(in.Code());
      break;
    case 16: {
      Text t = MakeText(in, true);
      Unchanged(HoldsLineBreak(t), [&] { m_enc->SetKeyData(t.ptr, t.len); });
      break;
    }
    case 17: {
      Text t = MakeText(in, true);
      Unchanged(HoldsLineBreak(t), [&] { m_enc->AddEmail(t.ptr, t.len); });
      break;
    }
    case 18: {
      Text t = MakeText(in, true);
      Unchanged(HoldsLineBreak(t), [&] { m_enc->AddPhone(t.ptr, t.len); });
      break;
    }
    case 19: {
      Text n = MakeText(in, true), v = MakeText(in, true);
      Unchanged(HoldsLineBreak(n) || HoldsLineBreak(v),
                [&] { m_enc->AddAttribute(n.ptr, v.ptr, n.len, v.len); });
      break;
    }
    case 20: {
      Text n = MakeText(in, true), v = MakeText(in, true);
      Unchanged(HoldsLineBreak(n) || HoldsLineBreak(v),
                [&] { m_enc->AddBandwidth(n.ptr, v.ptr, n.len, v.len); });
      break;
    }
    case 21: {
      Text t = MakeText(in, true);
      Unchanged(HoldsLineBreak(t), [&] { m_enc->SetBandwidthType(t.ptr, t.len); });
      break;
    }
    case 22:
      m_enc->SetBandwidthValue(in.Number());
      break;
    case 23:
    case 24:
      AddMedia();
      break;
    case 25: {
      Text t = MakeText(in, true);
      Unchanged(HoldsLineBreak(t), [&] { m_enc->SetStartTime(t.ptr, t.len); });
      break;
    }
    case 26: {
      Text t = MakeText(in, true);
      Unchanged(HoldsLineBreak(t), [&] { m_enc->SetStopTime(t.ptr, t.len); });
      break;
    }
    case 27:
      m_enc->RemoveKey();
      break;
    case 28: {
      Text t = MakeCString(in);
      m_enc->RemoveEmail(t.ptr);
      break;
    }
    case 29: {
      Text t = MakeCString(in);
      m_enc->RemovePhone(t.ptr);
      break;
    }
    case 30: {
      Text t = MakeCString(in);
      m_enc->RemoveAttribute(t.ptr);
      break;
    }
    case 31:
      m_enc->RemoveSessionInformation();
      break;
    case 32:
      m_enc->RemoveUri();
      break;
    case 33:
      m_enc->RemoveSessionName();
      break;
    case 34: {
      Text n = MakeCString(in), v = MakeCString(in);
      m_enc->RemoveBandwidth(n.ptr, v.ptr);
      break;
    }
    case 35:
      m_enc->RemoveFirstBandwidth();
      break;
    case 36:
      RemoveMedia(in);
      break;
    case 37:
    case 38:
      Encode();
      break;
    case 39:
      ParseOnEncoder(in);
      break;
    case 40:
      ReparseOwnText();
      break;
    case 41: {
      // One count serves every interface of the object.
      if (m_enc->AddRef() != 2) Fail("AddRef on a held encoder");
      if (m_dec && m_dec->AddRef() != 3) Fail("AddRef through the decoder side");
      if (m_dec && m_dec->Release() != 2) Fail("Release through the decoder side");
      if (m_enc->Release() != 1) Fail("Release back to one");
      break;
    }
    case 42:
      m_enc->RemoveMedia(nullptr);
      break;
    default: { // an origin address and an rtpmap'd section make Encode succeed
      m_enc->SetOriginAddress("192.0.2.1", 9);
      if (m_media.empty()) AddMedia();
      if (!m_media.empty()) m_media.back()->AddAttribute("rtpmap", "96 H264/90000", 6, 13);
      break;
    }
    }
  }

  void Finish() {
    m_readBacks = 0; // the final description is always read back whole
    Encode();
    if (m_enc->Release() != 0) Fail("the last Release must delete the encoder");
  }

private:
  // Runs call; when refused, the written description must be the one
  // before it, once the session version (which a refused change through
  // ISdpEncoder still renews) is set back.
  template <class Call> void Unchanged(bool refused, Call call) {
    if (!refused) {
      call();
      return;
    }
    // The version the refused call renews is set back to what it was, any
    // value the program set before included (a negative one too). Setting it
    // first as well makes the o= line written from its parts before the call
    // as after it: a parsed o= line is written as read only until the origin
    // changes, and the renewal is such a change.
    int64_t version = 0;
    bool written = false;
    Written(&version, &written);
    if (written) m_enc->SetOriginSessionVersion(version);
    const std::string before = Written(nullptr, nullptr);
    call();
    if (written) m_enc->SetOriginSessionVersion(version);
    if (Written(nullptr, nullptr) != before) {
      Fail("a text with a line end or a NUL changed the description");
    }
  }

  // The text Encode writes, "<none>" when it fails; *version receives the
  // session version of the written text, and *written whether there is one.
  std::string Written(int64_t* version, bool* written) {
    ISdpDecoder* d = m_enc->Encode();
    if (!d) return "<none>";
    m_dec = d;
    if (version) *version = d->GetOriginSessionVersion();
    if (written) *written = true;
    uint32_t len = 0;
    const char* text = d->GetSdpText(&len);
    return text ? std::string(text, len) : "<no text>";
  }

  void AddMedia() {
    ISdpMediaInfoEncoder* m = m_enc->AddMedia();
    if (!m) return;
    if (!m->GetMediaInfo()) Fail("a section without query interface");
    m_media.push_back(m);
  }

  void RemoveMedia(Program& in) {
    if (m_media.empty()) return;
    const size_t i = in.Byte() % m_media.size();
    m_enc->RemoveMedia(m_media[i]->GetMediaInfo());
    m_media.erase(m_media.begin() + static_cast<std::ptrdiff_t>(i));
  }

  // The decoder side's Parse replaces the document and every section in it.
  void ParseOnEncoder(Program& in) {
    ISdpDecoder* d = m_dec ? m_dec : m_enc->Encode();
    if (!d) return;
    m_dec = d;
    const std::string text = in.Chunk();
    std::vector<char> copy(text.begin(), text.end()); // exactly the text, no terminator
    m_media.clear();
    d->Parse(copy.empty() ? nullptr : copy.data(), static_cast<uint32_t>(copy.size()));
  }

  void ReparseOwnText() {
    if (!m_dec) return;
    uint32_t len = 0;
    const char* text = m_dec->GetSdpText(&len);
    if (!text) return;
    const std::vector<char> copy(text, text + len);
    m_media.clear();
    m_dec->Parse(copy.data(), static_cast<uint32_t>(copy.size()));
  }

  void Encode() {
    ISdpDecoder* d = m_enc->Encode();
    if (!d) return;
    if (m_dec && d != m_dec) Fail("Encode returned another interface");
    m_dec = d;
    uint32_t len = 0;
    const char* text = d->GetSdpText(&len);
    if (!text) Fail("a successful Encode without text");
    const std::string first(text, len);
    if (m_enc->Encode() != d) Fail("a second Encode failed");
    text = d->GetSdpText(&len);
    if (!text || std::string(text, len) != first) Fail("encoding twice gave two texts");

    // Reading everything back costs as much as the description is long: a
    // few times per program, so that long programs stay linear.
    if (m_readBacks >= kReadBacks) return;
    ++m_readBacks;
    pxfuzz::Walk walk(nullptr, UINT32_MAX, nullptr);
    walk.Decoder(d);
    if (!walk.Ok()) Fail(walk.Violation().c_str());
    for (ISdpMediaInfoEncoder* m : m_media) {
      walk.Media(m->GetMediaInfo());
      if (!walk.Ok()) Fail(walk.Violation().c_str());
    }

    ISdpDecoder* fresh = GetSdpDecoderInterface(nullptr);
    if (!fresh) return;
    if (fresh->Parse(first.data(), static_cast<uint32_t>(first.size()))) {
      pxfuzz::Walk again(nullptr, first.size() + 2, nullptr);
      again.Decoder(fresh);
      if (!again.Ok()) Fail(again.Violation().c_str());
    }
    fresh->Release();
  }

  void MediaStep(Program& in, uint8_t op) {
    if (m_media.empty()) {
      AddMedia();
      if (m_media.empty()) return;
    }
    ISdpMediaInfoEncoder* m = m_media[in.Byte() % m_media.size()];
    switch (op % 28) {
    case 0: {
      Text t = MakeText(in, true);
      Unchanged(HoldsLineBreak(t), [&] { m->SetInformation(t.ptr, t.len); });
      break;
    }
    case 1:
      m->SetMediaType(in.Code());
      break;
    case 2:
      m->SetTransport(in.Code());
      break;
    case 3:
      m->SetLowerTransport(in.Code());
      break;
    case 4:
      m->SetProfile(in.Code());
      break;
    case 5: {
      Text t = MakeText(in, true);
      Unchanged(HoldsLineBreak(t), [&] { m->SetProtocolText(t.ptr, t.len); });
      break;
    }
    case 6:
      m->SetPort(in.Number());
      break;
    case 7:
      m->SetNumPorts(in.Number());
      break;
    case 8:
      m->Reserved();
      break;
    case 9:
      m->SetKeyMethod(in.Code());
      break;
    case 10: {
      Text t = MakeText(in, true);
      Unchanged(HoldsLineBreak(t), [&] { m->SetKeyData(t.ptr, t.len); });
      break;
    }
    case 11:
      m->RemoveKey();
      break;
    case 12: {
      Text n = MakeText(in, true), v = MakeText(in, true);
      Unchanged(HoldsLineBreak(n) || HoldsLineBreak(v),
                [&] { m->AddBandwidth(n.ptr, v.ptr, n.len, v.len); });
      break;
    }
    case 13: {
      Text t = MakeText(in, true);
      Unchanged(HoldsLineBreak(t), [&] { m->SetBandwidthType(t.ptr, t.len); });
      break;
    }
    case 14:
      m->SetBandwidthValue(in.Number());
      break;
    case 15: {
      Text n = MakeCString(in), v = MakeCString(in);
      m->RemoveBandwidth(n.ptr, v.ptr);
      break;
    }
    case 16:
      m->RemoveFirstBandwidth();
      break;
    case 17:
      m->SetConnectionNetType(in.Code());
      break;
    case 18:
      m->SetConnectionAddrType(in.Code());
      break;
    case 19: {
      Text t = MakeText(in, true);
      Unchanged(HoldsLineBreak(t), [&] { m->SetConnectionAddress(t.ptr, t.len); });
      break;
    }
    case 20:
      m->SetConnectionTtl(in.Byte());
      break;
    case 21:
      m->SetConnectionNumAddresses(in.Byte());
      break;
    case 22:
      m->RemoveConnection();
      break;
    case 23:
    case 24: {
      Text n = MakeText(in, true), v = MakeText(in, true);
      Unchanged(HoldsLineBreak(n) || HoldsLineBreak(v),
                [&] { m->AddAttribute(n.ptr, v.ptr, n.len, v.len); });
      break;
    }
    case 25: {
      Text t = MakeText(in, true);
      m->RemoveAttribute(t.ptr, t.len);
      break;
    }
    default: {
      if (m_readBacks >= kReadBacks) break;
      ++m_readBacks;
      pxfuzz::Walk walk(nullptr, UINT32_MAX, nullptr);
      walk.Media(m->GetMediaInfo());
      if (!walk.Ok()) Fail(walk.Violation().c_str());
      break;
    }
    }
  }

  static constexpr int kReadBacks = 4;

  ISdpEncoder* m_enc;
  ISdpDecoder* m_dec = nullptr;
  std::vector<ISdpMediaInfoEncoder*> m_media;
  int m_readBacks = 0;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ISdpEncoder* encoder = GetSdpEncoderInterface(nullptr);
  if (!encoder) return 0;
  Program program(data, size);
  Session session(encoder);
  while (!program.Done())
    session.Step(program);
  session.Finish();
  return 0;
}
