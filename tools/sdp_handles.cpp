/*
 * Makes the library's decoder and encoder, each set to the tool's parse mode before its owning
 * handle is returned, and turns a null object or a failed parse into an exception, so that callers
 * need no checks of their own.
 */
#include "sdp_handles.h"

#include "diagnostics.h"
#include "file_input.h"
#include "tool_error.h"

namespace pxtool {

DecoderRef NewDecoder() {
  pxsdp::ISdpDecoder* decoder = GetSdpDecoderInterface(nullptr);
  if (!decoder) throw ToolError(kExitUsage, "the library could not create a decoder");
  decoder->SetTolerant(TolerantParsing());
  return DecoderRef(decoder);
}

EncoderRef NewEncoder() {
  pxsdp::ISdpEncoder* encoder = GetSdpEncoderInterface(nullptr);
  if (!encoder) throw ToolError(kExitUsage, "the library could not create an encoder");
  encoder->SetTolerant(TolerantParsing());
  return EncoderRef(encoder);
}

void ParseOrThrow(pxsdp::ISdpDecoder& decoder, const std::string& name, const std::string& bytes) {
  // Refused before the decoder sees it, so this message does not depend on the library.
  if (bytes.empty()) throw ToolError(kExitRejected, name + ": empty input");
  // ReadInput already refused anything longer than a 32-bit count.
  if (!decoder.Parse(bytes.data(), static_cast<uint32_t>(bytes.size()))) {
    throw RejectedText(RejectionLine(decoder, name));
  }
}

} // namespace pxtool
