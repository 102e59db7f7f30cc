#include "file_input.h"

#include "rtsp_fetch.h"
#include "tool_error.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sys/stat.h>

namespace pxtool {
namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

std::string TooLargeMessage(const std::string& name) {
  return name + ": larger than " + std::to_string(kMaxInputBytes) +
         " bytes, the most the library takes in one description";
}

// Reads to the end, refusing to hold more than the library could take (a pipe
// has no size to ask for beforehand).
void ReadAll(std::FILE* f, const std::string& name, std::string& out) {
  char chunk[65536];
  for (;;) {
    size_t got = std::fread(chunk, 1, sizeof chunk, f);
    if (got > 0) {
      if (out.size() + got > kMaxInputBytes) throw ToolError(kExitRejected, TooLargeMessage(name));
      out.append(chunk, got);
    }
    if (got < sizeof chunk) {
      if (std::ferror(f)) {
        throw ToolError(kExitUsage, name + ": cannot read: " + std::strerror(errno));
      }
      return;
    }
  }
}

} // namespace

std::string DisplayName(const std::string& path) {
  if (IsRtspUrl(path)) return RedactedUrl(path);
  return path == "-" ? "<stdin>" : path;
}

InputText ReadInput(const std::string& path) {
  if (IsRtspUrl(path)) return FetchDescription(path);
  InputText input;
  input.name = DisplayName(path);
  if (path == "-") {
    ReadAll(stdin, input.name, input.bytes);
    return input;
  }
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    throw ToolError(kExitUsage, input.name + ": cannot open: " + std::strerror(errno));
  }
  if (S_ISDIR(st.st_mode)) throw ToolError(kExitUsage, input.name + ": is a directory");
  if (S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) > kMaxInputBytes) {
    throw ToolError(kExitRejected, TooLargeMessage(input.name));
  }
  std::unique_ptr<std::FILE, FileCloser> f(std::fopen(path.c_str(), "rb"));
  if (!f) throw ToolError(kExitUsage, input.name + ": cannot open: " + std::strerror(errno));
  if (S_ISREG(st.st_mode)) input.bytes.reserve(static_cast<size_t>(st.st_size));
  ReadAll(f.get(), input.name, input.bytes);
  return input;
}

} // namespace pxtool
