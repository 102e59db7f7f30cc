// Writing output: finished output in one piece (a command that builds its
// whole output first leaves no half a report behind on a failure), or as a
// stream while it is made.
#pragma once

#include <cstddef>
#include <string>

namespace pxtool {

// Writes and flushes all of data to stdout; throws ToolError(kExitUsage) when
// that fails (a full disk, a closed pipe).
void WriteStdout(const std::string& data);
void WriteStdout(const char* data, size_t length);
// Writes data to a new or truncated file; on failure removes what was written
// and throws ToolError(kExitUsage).
void WriteFile(const std::string& path, const std::string& data);
bool StdoutIsTerminal();

// Output written while it is made (show and json): text appended goes to
// stdout in blocks of 64 KiB, so that a long report is never held whole. A
// failure to write throws ToolError(kExitUsage); what was written before it
// stays written.
class StdoutStream {
public:
  void Append(const std::string& text) { Append(text.data(), text.size()); }
  void Append(const char* text, size_t length);
  // Writes the rest and flushes stdout.
  void Finish();

private:
  void Drain();
  std::string m_buffer;
};

} // namespace pxtool
