// show, json and rewrite: parse one input, render it, write it whole.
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

namespace pxtool {
namespace {

DescriptionInfo ReadDescription(const std::string& path, std::string* name = nullptr) {
  InputText input = ReadInput(path);
  DecoderRef decoder = NewDecoder();
  ParseOrThrow(*decoder, input.name, input.bytes);
  if (name) *name = input.name;
  return CollectDescription(*decoder);
}

} // namespace

int RunShow(const std::string& path) {
  WriteStdout(RenderReport(ReadDescription(path)));
  return kExitOk;
}

int RunJson(const std::string& path) {
  WriteStdout(RenderJson(ReadDescription(path)));
  return kExitOk;
}

int RunRewrite(const std::string& path) {
  std::string name;
  DescriptionInfo description = ReadDescription(path, &name);
  RewriteResult result;
  try {
    result = RewriteDescription(description);
  } catch (const ToolError& e) {
    throw ToolError(e.ExitCode(), name + ": cannot rewrite: " + e.what());
  }
  for (const std::string& note : result.notes) {
    std::fprintf(stderr, "px-sdp: %s: note: %s\n", name.c_str(), note.c_str());
  }
  WriteStdout(result.text);
  return kExitOk;
}

} // namespace pxtool
