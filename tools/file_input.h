// Reading a whole description into memory, from a file, from stdin ("-") or
// from an RTSP server (an rtsp:// URL, see rtsp_fetch.h).
#pragma once

#include <cstdint>
#include <string>

namespace pxtool {

// The library takes the length of a text as a 32-bit count, so this is the
// largest input the tool hands on.
constexpr uint64_t kMaxInputBytes = UINT32_MAX;

struct InputText {
  std::string name;  // as given, or "<stdin>" for "-"
  std::string bytes; // the whole content
};

// The name used in messages for a path ("-" is stdin, a URL shown without
// its user name and password).
std::string DisplayName(const std::string& path);

// Reads the whole input. Throws ToolError: kExitUsage when it cannot be opened
// or read (or is a directory), kExitRejected when it is larger than
// kMaxInputBytes. An empty input is returned as such; callers decide.
InputText ReadInput(const std::string& path);

} // namespace pxtool
