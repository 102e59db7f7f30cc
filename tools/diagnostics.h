// What the library says about a parse, as px-sdp prints it: the rejection of
// a text as "NAME:LINE: reason", its warnings as "NAME:LINE: warning:
// reason", and the parse mode (--tolerant) of every decoder and encoder the
// tool makes.
#pragma once

#include "tool_error.h"

#include <px_parser_sdp.h>

#include <cstdint>
#include <string>
#include <vector>

namespace pxtool {

namespace pxsdp = Plexwood::NetworkStreaming;

// The mode NewDecoder and NewEncoder give their objects (default strict).
void SetTolerantParsing(bool tolerant);
bool TolerantParsing();

struct ParseWarning {
  uint32_t line = 0; // 1-based; 0 for none
  char type = '\0';  // the line's type letter; 0 for none
  std::string reason;
};

// The warnings of the decoder's (or encoder's) last Parse, in text order.
std::vector<ParseWarning> CollectWarnings(pxsdp::ISdpDecoder& decoder);

// "NAME:LINE: reason" for the rejection of the decoder's last Parse, or
// "NAME: reason" for one that belongs to no line.
std::string RejectionLine(pxsdp::ISdpDecoder& decoder, const std::string& name);
// "NAME:LINE: warning: reason" (without the line for a warning of none).
std::string WarningLine(const std::string& name, const ParseWarning& warning);

// A rejected text: main prints the message as it stands, the same line
// that check prints for the file.
class RejectedText : public ToolError {
public:
  explicit RejectedText(const std::string& line) : ToolError(kExitRejected, line) {}
};

} // namespace pxtool
