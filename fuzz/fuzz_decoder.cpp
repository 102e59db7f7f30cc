// Parses the input, then runs every query of the decoder, of each media
// section and of each rtpmap entry (see sdp_walk.h). Besides the sanitizers'
// verdict the target checks that a successful parse keeps the text byte for
// byte and that a failed one leaves no document behind, and that the
// diagnostics agree with the text: a rejection exactly when the parse failed,
// every item on a line of the text with that line's type, warnings in text
// order; and that a tolerant parse accepts whatever a strict one does.
#include "sdp_walk.h"

#include <px_parser_sdp.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
void Fail(const char* what) {
  std::fprintf(stderr, "fuzz_decoder: %s\n", what);
  std::abort();
}
// The line's type as the diagnostics give it: its first byte after blanks
// and TABs, in lower case, 0 for a control byte or no byte.
char TypeOfLine(const char* text, uint32_t length, uint32_t line) {
  uint32_t i = 0;
  for (uint32_t l = 1; l < line && i < length; ++i)
    if (text[i] == '\n') ++l;
  while (i < length && (text[i] == ' ' || text[i] == '\t'))
    ++i;
  const unsigned char c = i < length ? static_cast<unsigned char>(text[i]) : 0;
  if (c <= ' ' || c == 0x7F) return '\0';
  return static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
}

void CheckDiagnostics(Plexwood::NetworkStreaming::ISdpDecoder* d, const char* text, uint32_t length,
                      bool parsed) {
  uint32_t lines = 1;
  for (uint32_t i = 0; i < length; ++i)
    if (text[i] == '\n') ++lines;
  uint32_t line = 0;
  char type = 0;
  const char* reason = d->GetRejection(&line, &type);
  if ((reason != nullptr) == parsed) Fail("a rejection exactly when the parse fails");
  if (reason && (line > lines || (line != 0 && type != TypeOfLine(text, length, line)) ||
                 (line == 0 && type != 0)))
    Fail("the rejection's line or type");
  uint32_t last = 0;
  const uint32_t count = d->GetWarningCount();
  for (uint32_t i = 0; i < count; ++i) {
    if (!d->GetWarningAt(i, &line, &type)) Fail("a warning without a reason");
    if (line > lines || (line != 0 && type != TypeOfLine(text, length, line)))
      Fail("a warning's line or type");
    if (line != 0 && line < last) Fail("warnings out of text order");
    if (line != 0) last = line;
  }
  if (d->GetWarningAt(count, &line, &type)) Fail("a warning beyond the count");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace Plexwood::NetworkStreaming;
  // Null callback: the standard pair, so the offset arrays go back to free.
  ISdpDecoder* decoder = GetSdpDecoderInterface(nullptr);
  if (!decoder) return 0;
  const char* text = reinterpret_cast<const char*>(data);
  const uint32_t length = static_cast<uint32_t>(size);
  const bool parsed = decoder->Parse(text, length);
  pxfuzz::Walk walk(nullptr, size + 2, nullptr);
  if (parsed) {
    uint32_t stored = 0;
    const char* copy = decoder->GetSdpText(&stored);
    if (size > 5 && (!copy || stored != length || std::memcmp(copy, text, size) != 0))
      Fail("the stored text differs from the parsed one");
    walk.Decoder(decoder);
  } else {
    walk.EmptyDecoder(decoder);
  }
  if (!walk.Ok()) Fail(walk.Violation().c_str());
  CheckDiagnostics(decoder, text, length, parsed);
  decoder->SetTolerant(true);
  const bool tolerated = decoder->Parse(text, length);
  CheckDiagnostics(decoder, text, length, tolerated);
  if (parsed && !tolerated) Fail("a tolerant parse rejects a text that a strict one accepts");
  decoder->Release();
  return 0;
}
