// The bundled corpus of real descriptions, and the small pieces the
// corpus-wide tests share: the list of files, a description's lines, and a
// description parsed on an encoder and written back.
//
// Header-only: the API tests and the receiver tests each build it.
#pragma once

#include <px_parser_sdp.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace pxtest {
namespace corpus {

// Every .sdp file under tests/fixtures/<folder> (the corpus of real
// descriptions, or "fresh"), as a path relative to the fixture folder
// ("corpus/rtsp/x.sdp"), sorted.
inline std::vector<std::string> Files(const std::string& folder = "corpus") {
  std::vector<std::string> files;
  const std::filesystem::path root = std::filesystem::path(PX_FIXTURE_DIR) / folder;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (entry.is_regular_file() && entry.path().extension() == ".sdp") {
      files.push_back(std::filesystem::relative(entry.path(), PX_FIXTURE_DIR).string());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

inline std::string Read(const std::string& relative) {
  std::ifstream in(std::string(PX_FIXTURE_DIR) + "/" + relative, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The lines of a text without their ends (LF or CR LF); a last line without
// an end counts, an empty text after the last end does not.
inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    at = end + 1;
  }
  return lines;
}

struct ReleaseEncoder {
  void operator()(Plexwood::NetworkStreaming::ISdpEncoder* e) const {
    if (e) e->Release();
  }
};
using Encoder = std::unique_ptr<Plexwood::NetworkStreaming::ISdpEncoder, ReleaseEncoder>;

// An encoder holding text parsed through its decoder side, as a gateway
// holds a description it received; null when the text does not parse. (The
// decoder side exists once the encoder has written something, so an origin
// address is set first; the parse replaces the whole document.)
// side: where the decoder side goes (the encoder's own object, valid as long
// as the encoder is), when not null.
inline Encoder ParseOnEncoder(const std::string& text,
                              Plexwood::NetworkStreaming::ISdpDecoder** side = nullptr) {
  Encoder encoder(GetSdpEncoderInterface(nullptr));
  if (!encoder) return nullptr;
  encoder->SetOriginAddress("192.0.2.9", 9);
  Plexwood::NetworkStreaming::ISdpDecoder* decoder = encoder->Encode();
  if (!decoder || !decoder->Parse(text.data(), static_cast<uint32_t>(text.size()))) return nullptr;
  if (side) *side = decoder;
  return encoder;
}

// What Encode writes; false when it writes nothing.
inline bool Write(Plexwood::NetworkStreaming::ISdpEncoder& encoder, std::string* out) {
  Plexwood::NetworkStreaming::ISdpDecoder* written = encoder.Encode();
  if (!written) return false;
  uint32_t length = 0;
  const char* text = written->GetSdpText(&length);
  if (!text) return false;
  out->assign(text, length);
  return true;
}

// One description of the corpus that the decoder accepts, parsed on an
// encoder and written with nothing changed. A description without o= line
// is given an origin address first, as a gateway would give it one.
struct Written {
  std::string file;
  std::string text;
  bool hasOrigin = false;
  bool hasTime = false;
  bool written = false; // Encode wrote a text
  std::string out;
};

inline bool HasLine(const std::string& text, const char* prefix) {
  for (const std::string& line : Lines(text)) {
    if (line.compare(0, 2, prefix) == 0) return true;
  }
  return false;
}

// Every accepted description of a fixture folder (the corpus by default),
// written once.
inline const std::vector<Written>& WrittenCorpus(const std::string& folder = "corpus") {
  static std::map<std::string, std::vector<Written>> written;
  auto known = written.find(folder);
  if (known != written.end()) return known->second;
  std::vector<Written>& all = written[folder];
  for (const std::string& file : Files(folder)) {
    Written c;
    c.file = file;
    c.text = Read(file);
    Plexwood::NetworkStreaming::ISdpDecoder* plain = GetSdpDecoderInterface(nullptr);
    const bool accepted =
        plain && plain->Parse(c.text.data(), static_cast<uint32_t>(c.text.size()));
    if (plain) plain->Release();
    if (!accepted) continue;
    c.hasOrigin = HasLine(c.text, "o=");
    c.hasTime = HasLine(c.text, "t=");
    Encoder encoder = ParseOnEncoder(c.text);
    if (encoder) {
      if (!c.hasOrigin) encoder->SetOriginAddress("192.0.2.1", 9);
      c.written = Write(*encoder, &c.out);
    }
    all.push_back(c);
  }
  return all;
}

} // namespace corpus
} // namespace pxtest
