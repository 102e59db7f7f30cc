/*
 * Sends bytes to stdout or a file through C stdio and turns a failed write into a ToolError with
 * the errno text. StdoutStream gathers text and passes it to stdio once 64 KiB have piled up.
 * Finish has to come last, as a smaller remainder waits in the buffer until then.
 */
#include "output.h"

#include "tool_error.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace pxtool {

void WriteStdout(const std::string& data) { WriteStdout(data.data(), data.size()); }

void WriteStdout(const char* data, size_t length) {
  size_t written = std::fwrite(data, 1, length, stdout);
  if (written != length || std::fflush(stdout) != 0) {
    throw ToolError(kExitUsage, std::string("cannot write to stdout: ") + std::strerror(errno));
  }
}

void WriteFile(const std::string& path, const std::string& data) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) throw ToolError(kExitUsage, path + ": cannot create: " + std::strerror(errno));
  size_t written = std::fwrite(data.data(), 1, data.size(), f);
  int error = 0;
  if (written != data.size() || std::fflush(f) != 0) error = errno ? errno : EIO;
  // Closing can fail too, so it is checked, but an earlier error is the one kept and reported.
  if (std::fclose(f) != 0 && error == 0) error = errno ? errno : EIO;
  if (error != 0) {
    std::remove(path.c_str());
    throw ToolError(kExitUsage, path + ": cannot write: " + std::strerror(error));
  }
}

void StdoutStream::Append(const char* text, size_t length) {
  m_buffer.append(text, length);
  if (m_buffer.size() >= 65536) Drain();
}

void StdoutStream::Drain() {
  size_t written = std::fwrite(m_buffer.data(), 1, m_buffer.size(), stdout);
  if (written != m_buffer.size()) {
    throw ToolError(kExitUsage, std::string("cannot write to stdout: ") + std::strerror(errno));
  }
  m_buffer.clear();
}

void StdoutStream::Finish() {
  Drain();
  // An empty write passes the length check as 0 == 0, leaving just the fflush.
  WriteStdout(std::string()); // flushes
}

bool StdoutIsTerminal() { return ::isatty(STDOUT_FILENO) == 1; }

} // namespace pxtool
