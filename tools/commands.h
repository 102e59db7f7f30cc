// The sub-commands of px-sdp. Each returns the process exit status and
// throws ToolError for a failure that ends it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pxtool {

int RunShow(const std::string& path);
int RunJson(const std::string& path);
struct RewriteEdits;
int RunRewrite(const std::string& path, const RewriteEdits& edits);

struct ConfigOptions {
  std::string path;
  std::optional<int32_t> trackId;
  std::optional<uint32_t> mediaIndex;
  std::optional<std::string> output; // "-" forces stdout
};
int RunConfig(const ConfigOptions& options);

struct CheckOptions {
  std::vector<std::string> paths;
  bool allFiles = false; // inside directories, every file and not only *.sdp
  bool warnings = false; // print each file's warnings too
};
int RunCheck(const CheckOptions& options);

// What --version prints: the tool's version and the module information
// query of the library (types 4, 5 and 3).
std::string VersionText();

} // namespace pxtool
