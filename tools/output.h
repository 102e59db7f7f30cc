// Writing finished output in one piece: a command builds its whole output in
// memory first, so that a failure never leaves half a report behind.
#pragma once

#include <string>

namespace pxtool {

// Writes and flushes all of data to stdout; throws ToolError(kExitUsage) when
// that fails (a full disk, a closed pipe).
void WriteStdout(const std::string& data);
// Writes data to a new or truncated file; on failure removes what was written
// and throws ToolError(kExitUsage).
void WriteFile(const std::string& path, const std::string& data);
bool StdoutIsTerminal();

} // namespace pxtool
