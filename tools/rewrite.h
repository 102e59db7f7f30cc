// `px-sdp rewrite`: a description parsed on an encoder, edited as a gateway
// edits one, and written by the library's writer.
#pragma once

#include "sdp_handles.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pxtool {

// The edits of the command line, as given (checked by RewriteText).
struct RewriteEdits {
  std::optional<std::string> connection;    // --connection ADDR
  std::vector<std::string> ports;           // --port INDEX=PORT, each as given
  std::vector<std::string> removeAttribute; // --remove-attribute NAME
  std::optional<std::string> originAddress; // --origin-address ADDR

  bool Any() const {
    return connection || !ports.empty() || !removeAttribute.empty() || originAddress;
  }
};

struct RewriteResult {
  EncoderRef encoder;             // holds the text
  std::string_view text;          // what the encoder wrote (GetSdpText of Encode's result)
  std::vector<std::string> notes; // what the written text reads back without
};

// Parses bytes on a new encoder (through its decoder side, so that the
// library's own path writes it), makes the edits through ISdpEncoder and the
// sections' ISdpMediaInfoEncoder, and encodes. Throws ToolError:
// kExitUsage for an edit argument that is malformed (naming the option and
// the argument), kExitRejected for an input the library rejects, a --port
// index beyond the sections, or a description the writer cannot write
// (naming the reason).
struct DescriptionInfo;
// Called when Encode failed on the description d holds: throws
// ToolError(kExitRejected) with the first reason the writer has to refuse
// it, as far as the tool can tell it.
[[noreturn]] void ThrowWhyNotWritten(const DescriptionInfo& d);

// The bytes are given up once parsed.
RewriteResult RewriteText(const std::string& name, std::string bytes, const RewriteEdits& edits);

} // namespace pxtool
