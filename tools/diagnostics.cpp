/*
 * Turns what a decoder says about its parse into lines that begin with the input's name, and holds
 * the process-wide tolerant flag, which has to be set before the decoders it is meant for are
 * made.
 */
#include "diagnostics.h"

namespace pxtool {
namespace {
bool g_tolerant = false;

std::string Located(const std::string& name, uint32_t line) {
  return line != 0 ? name + ":" + std::to_string(line) + ": " : name + ": ";
}
} // namespace

void SetTolerantParsing(bool tolerant) { g_tolerant = tolerant; }

bool TolerantParsing() { return g_tolerant; }

std::vector<ParseWarning> CollectWarnings(pxsdp::ISdpDecoder& decoder) {
  std::vector<ParseWarning> warnings;
  const uint32_t count = decoder.GetWarningCount();
  for (uint32_t i = 0; i < count; ++i) {
    ParseWarning w;
    const char* reason = decoder.GetWarningAt(i, &w.line, &w.type);
    // A null reason ends the list early, as a std::string cannot be assigned from null.
    if (!reason) break;
    w.reason = reason;
    warnings.push_back(std::move(w));
  }
  return warnings;
}

std::string RejectionLine(pxsdp::ISdpDecoder& decoder, const std::string& name) {
  uint32_t line = 0;
  const char* reason = decoder.GetRejection(&line, nullptr);
  return Located(name, line) + (reason ? reason : "rejected");
}

std::string WarningLine(const std::string& name, const ParseWarning& warning) {
  return Located(name, warning.line) + "warning: " + warning.reason;
}

} // namespace pxtool
