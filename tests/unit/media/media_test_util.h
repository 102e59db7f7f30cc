// Helpers for the media section tests: a section parsed straight from a
// writable text, the way the document's parse loop hands it over, and a
// small base64 encoder so that expected configurations are worked out
// without the library's decoders.
#pragma once

#include "frame/alloc_hooks.h"
#include "media/media_descriptor.h"
#include "scan/parse_report.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace mediatest {

struct SectionDeleter {
  void operator()(CSdpMediaDescriptor* section) const { px::DestroyObject(section); }
};
using SectionPtr = std::unique_ptr<CSdpMediaDescriptor, SectionDeleter>;

// A writable copy of the text with a NUL after its last byte (as the
// decoder's private copy has), the cursor on its first byte.
class Text {
public:
  explicit Text(const std::string& s) : m_buf(new char[s.size() + 1]) {
    if (!s.empty()) std::memcpy(m_buf.get(), s.data(), s.size());
    m_buf[s.size()] = '\0';
    pos = m_buf.get();
    left = static_cast<uint32_t>(s.size());
  }
  uint32_t Consumed() const { return static_cast<uint32_t>(pos - m_buf.get()); }
  std::string Rest() const { return std::string(pos, left); }

  char* pos;
  uint32_t left;

private:
  std::unique_ptr<char[]> m_buf;
};

// The section at the start of text; null when the factory refuses it.
inline SectionPtr Parse(Text& text, px::SdpResourceCallback getRc = nullptr,
                        const char** nulHint = nullptr) {
  return SectionPtr(CSdpMediaDescriptor::Create(getRc, &text.pos, &text.left, nulHint));
}
inline SectionPtr Parse(const std::string& s, px::SdpResourceCallback getRc = nullptr) {
  Text text(s);
  return Parse(text, getRc);
}

using Bytes = std::vector<uint8_t>;

inline std::string Base64(const Bytes& bytes) {
  static const char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
    for (int shift = 18; shift >= 0; shift -= 6)
      out += kAlphabet[(v >> shift) & 63];
  }
  const size_t rest = bytes.size() - i;
  if (rest) {
    const uint32_t v = (bytes[i] << 16) | (rest == 2 ? bytes[i + 1] << 8 : 0);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

// n bytes that begin with first and never hold a zero byte.
inline Bytes Filler(uint8_t first, size_t n) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i)
    b[i] = static_cast<uint8_t>(i == 0 ? first : 1 + (i * 7) % 255);
  return b;
}

inline Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts)
    out.insert(out.end(), p.begin(), p.end());
  return out;
}

inline const Bytes kStartCode = {0, 0, 0, 1};

inline Bytes ConfigOf(CSdpMediaDescriptor& section) {
  uint32_t len = 12345;
  const uint8_t* p = section.GetCodecConfig(&len);
  if (!p) return len == 0 ? Bytes() : Bytes{0xEE}; // length without bytes: never right
  return Bytes(p, p + len);
}

// A section parsed under a report of its own, strict or tolerant: the
// section (null when refused), its configuration, and what the report holds,
// each item as "<line> <reason>" ("R <line> <reason>" for the rejection).
struct Reported {
  SectionPtr section;
  Bytes config;
  std::vector<std::string> notes;
};

inline Reported ParseReported(const std::string& s, bool tolerant) {
  static const px::SdpAllocHooks hooks = px::ResolveAllocHooks(nullptr);
  px::ParseReport report(hooks);
  Text text(s);
  Reported out;
  {
    px::ParseScope scope(report, text.pos, static_cast<uint32_t>(s.size()), tolerant);
    out.section = Parse(text);
  }
  report.Locate(s.data(), static_cast<uint32_t>(s.size()));
  if (out.section) out.config = ConfigOf(*out.section);
  const auto note = [](const px::ParseNote& n) {
    return std::to_string(n.line) + " " + (n.reason ? n.reason : "");
  };
  if (report.Rejection().reason) out.notes.push_back("R " + note(report.Rejection()));
  for (const px::ParseNote& n : report.Warnings())
    out.notes.push_back(note(n));
  return out;
}

} // namespace mediatest
