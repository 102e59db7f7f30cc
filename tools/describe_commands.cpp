// show, json and rewrite: parse one input and write what it gives.
#include "collect.h"
#include "commands.h"
#include "file_input.h"
#include "json_report.h"
#include "output.h"
#include "report.h"
#include "rewrite.h"
#include "sdp_handles.h"
#include "tool_error.h"

#include <cstdio>
#include <utility>

namespace pxtool {

namespace {

// show and json write while they read the decoder: the text and the
// library's parse of it are all they hold, whatever the number of lines.
int StreamParsed(const std::string& path, void (*write)(pxsdp::ISdpDecoder&, StdoutStream&)) {
  InputText input = ReadInput(path);
  DecoderRef decoder = NewDecoder();
  ParseOrThrow(*decoder, input.name, input.bytes);
  StdoutStream out;
  write(*decoder, out);
  out.Finish();
  return kExitOk;
}

} // namespace

int RunShow(const std::string& path) { return StreamParsed(path, StreamReport); }

int RunJson(const std::string& path) { return StreamParsed(path, StreamJson); }

int RunRewrite(const std::string& path, const RewriteEdits& edits) {
  InputText input = ReadInput(path);
  const std::string& name = input.name;
  // The text is written from the encoder that holds it, and the input is
  // given up once parsed: neither is copied.
  const RewriteResult result = [&] {
    try {
      return RewriteText(name, std::move(input.bytes), edits);
    } catch (const ToolError& e) {
      // A rejected text is named by ParseOrThrow already, and a malformed
      // edit argument names itself.
      const std::string message = e.what();
      if (message.compare(0, name.size() + 1, name + ":") == 0) throw;
      if (e.ExitCode() == kExitUsage && message.compare(0, 2, "--") == 0) throw;
      throw ToolError(e.ExitCode(), name + ": cannot rewrite: " + message);
    }
  }();
  for (const std::string& note : result.notes) {
    std::fprintf(stderr, "px-sdp: %s: note: %s\n", name.c_str(), note.c_str());
  }
  WriteStdout(result.text.data(), result.text.size());
  return kExitOk;
}

} // namespace pxtool
