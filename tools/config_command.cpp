// config: the raw codec configuration bytes of one media section.
#include "commands.h"
#include "file_input.h"
#include "output.h"
#include "sdp_handles.h"
#include "tool_error.h"

namespace pxtool {
namespace {

// Finds a section's number by comparing pointers, since a lookup by track id gives only the
// pointer. It relies on GetMediaAt handing out that same pointer, and answers the section count
// when none matches.
uint32_t IndexOf(pxsdp::ISdpDecoder& decoder, pxsdp::ISdpMediaInfo* media) {
  uint32_t count = decoder.GetMediaCount();
  for (uint32_t i = 0; i < count; ++i) {
    if (decoder.GetMediaAt(i) == media) return i;
  }
  return count;
}

uint32_t ConfigLength(pxsdp::ISdpMediaInfo& media) {
  uint32_t length = 0;
  media.GetCodecConfig(&length);
  return length;
}

} // namespace

int RunConfig(const ConfigOptions& options) {
  // A missing output and "-" both mean stdout, but the terminal test below asks for a missing one,
  // so an explicit "-" passes it. The refusal comes before any input is read.
  bool toStdout = !options.output || *options.output == "-";
  // Binary bytes on a terminal are never what was meant unless asked for.
  if (!options.output && StdoutIsTerminal()) {
    throw ToolError(kExitUsage, "refusing to write binary codec configuration to a terminal: "
                                "redirect stdout, or use -o FILE (-o - forces stdout)");
  }
  InputText input = ReadInput(options.path);
  DecoderRef decoder = NewDecoder();
  ParseOrThrow(*decoder, input.name, input.bytes);

  pxsdp::ISdpMediaInfo* media = nullptr;
  uint32_t count = decoder->GetMediaCount();
  // A track id takes precedence over a media index when both are given. With neither, the first
  // section that has a nonempty configuration is taken.
  if (options.trackId) {
    media = decoder->FindMediaByTrackId(*options.trackId);
    if (!media) {
      throw ToolError(kExitRejected, input.name + ": no media section has track id " +
                                         std::to_string(*options.trackId));
    }
  } else if (options.mediaIndex) {
    media = decoder->GetMediaAt(*options.mediaIndex);
    if (!media) {
      throw ToolError(kExitRejected, input.name + ": no media section " +
                                         std::to_string(*options.mediaIndex) +
                                         " (the description has " + std::to_string(count) + ")");
    }
  } else {
    for (uint32_t i = 0; i < count && !media; ++i) {
      pxsdp::ISdpMediaInfo* candidate = decoder->GetMediaAt(i);
      if (candidate && ConfigLength(*candidate) > 0) media = candidate;
    }
    if (!media) {
      throw ToolError(kExitRejected, input.name + ": no media section has a codec configuration");
    }
  }

  // A section chosen by track id or index has not been asked for its configuration yet, so it can
  // still turn out to have none here.
  uint32_t length = 0;
  const uint8_t* bytes = media->GetCodecConfig(&length);
  if (!bytes || length == 0) {
    throw ToolError(kExitRejected, input.name + ": media section " +
                                       std::to_string(IndexOf(*decoder, media)) +
                                       " has no codec configuration");
  }
  // The length is passed along because the bytes may hold zeros: 01 00 1F must give 3 bytes, where
  // a string made from the pointer alone would stop after the first.
  std::string data(reinterpret_cast<const char*>(bytes), length);
  if (toStdout) {
    WriteStdout(data);
  } else {
    WriteFile(*options.output, data);
  }
  return kExitOk;
}

} // namespace pxtool
