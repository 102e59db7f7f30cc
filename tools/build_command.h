// `px-sdp build`: the reverse of `json`. A description given in the tool's
// JSON schema is built on an encoder through ISdpEncoder and each section's
// ISdpMediaInfoEncoder, and the text the library's writer writes of it is
// the output.
#pragma once

#include <istream>
#include <string>
#include <vector>

namespace pxtool {

struct BuildResult {
  std::string text;               // what the encoder wrote
  std::vector<std::string> notes; // what the user should know of it (a made-up origin)
};

// Builds the text of the JSON document read from in (named name in
// messages). A document without origin is written with the placeholder
// origin (placeholder_origin.h), and a note says so. Throws
// ToolError(kExitRejected) for a text that is not JSON, a value of the wrong
// type or out of range, a missing key ("NAME: media[1].port: expected an
// integer"), and a description the writer cannot write (with the reason).
BuildResult BuildFrom(const std::string& name, std::istream& in);

// The command: reads FILE (or stdin for "-") and writes the text to stdout.
int RunBuild(const std::string& path);

} // namespace pxtool
