// The tool's exit codes and the one exception type that carries a failure,
// with its exit code and message, up to main.
#pragma once

#include <stdexcept>
#include <string>

namespace pxtool {

constexpr int kExitOk = 0;
// The input was read but is not acceptable: empty, not a session description,
// larger than the library can take, no such track, no codec configuration, or
// a description the writer cannot write.
constexpr int kExitRejected = 1;
// A bad command line, or a file that could not be opened, read or written.
constexpr int kExitUsage = 2;

class ToolError : public std::runtime_error {
public:
  ToolError(int exitCode, const std::string& message)
      : std::runtime_error(message), m_exitCode(exitCode) {}
  int ExitCode() const { return m_exitCode; }

private:
  int m_exitCode;
};

} // namespace pxtool
