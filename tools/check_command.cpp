// check: parse many files, report the rejected ones and a summary.
#include "commands.h"
#include "diagnostics.h"
#include "file_input.h"
#include "output.h"
#include "sdp_handles.h"
#include "tool_error.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace pxtool {
namespace {

namespace fs = std::filesystem;

// Running totals that Expand and CheckOne both add to. Each checked file raises exactly one of the
// three counters, so their sum is the summary's file count; a directory walk that fails adds one
// more to unreadable. The report text gathers in lines until the end of the run.
struct Tally {
  uint64_t accepted = 0;
  uint64_t rejected = 0;
  uint64_t unreadable = 0;
  uint64_t bytes = 0;
  std::chrono::steady_clock::duration parseTime{};
  std::string lines;
};

// Folds ASCII capitals only, independent of locale: "A.SDP" matches. A file named just ".sdp" has
// no extension for std::filesystem and does not match.
bool HasSdpExtension(const fs::path& path) {
  std::string ext = path.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) {
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  });
  return ext == ".sdp";
}

// The files of one argument: the file itself, or a directory's files (all
// levels, *.sdp unless every file was asked for) in sorted order.
std::vector<std::string> Expand(const std::string& arg, bool allFiles, Tally& tally) {
  std::error_code ec;
  // With an error code is_directory gives false instead of throwing, so a path that does not exist
  // goes on as a plain file and its failure is reported by CheckOne.
  if (arg == "-" || !fs::is_directory(arg, ec)) return {arg};
  std::vector<std::string> files;
  fs::recursive_directory_iterator it(arg, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    // Kept apart from ec, so an entry whose type cannot be read is skipped without ending the
    // walk.
    std::error_code typeError;
    if (!it->is_regular_file(typeError)) continue;
    if (allFiles || HasSdpExtension(it->path())) files.push_back(it->path().string());
  }
  // Files found before the walk failed are still returned and checked.
  if (ec) {
    tally.unreadable++;
    tally.lines += arg + ": unreadable: " + ec.message() + "\n";
  }
  // Directory iteration has no specified order; sorting keeps reports comparable between runs.
  std::sort(files.begin(), files.end());
  return files;
}

void CheckOne(pxsdp::ISdpDecoder& decoder, const std::string& path, bool warnings, Tally& tally) {
  InputText input;
  try {
    input = ReadInput(path);
  } catch (const ToolError& e) {
    bool io = e.ExitCode() == kExitUsage;
    (io ? tally.unreadable : tally.rejected)++;
    // ReadInput's messages begin with the file's name and a colon.
    std::string reason = e.what();
    std::string prefix = DisplayName(path) + ": ";
    // Without this the name would appear twice: "a.sdp: reason" becomes "a.sdp: unreadable:
    // reason".
    if (reason.compare(0, prefix.size(), prefix) == 0) reason.erase(0, prefix.size());
    tally.lines += prefix + (io ? "unreadable: " : "rejected: ") + reason + "\n";
    return;
  }
  tally.bytes += input.bytes.size();
  // Empty input is rejected here, without reaching the decoder or adding to the parse time.
  if (input.bytes.empty()) {
    tally.rejected++;
    tally.lines += input.name + ": rejected: empty file\n";
    return;
  }
  auto start = std::chrono::steady_clock::now();
  bool parsed = decoder.Parse(input.bytes.data(), static_cast<uint32_t>(input.bytes.size()));
  // Only Parse is timed; reading the file and collecting warnings stay outside.
  tally.parseTime += std::chrono::steady_clock::now() - start;
  // The warnings come before the rejection: they are on earlier lines.
  if (warnings) {
    for (const ParseWarning& w : CollectWarnings(decoder))
      tally.lines += WarningLine(input.name, w) + "\n";
  }
  if (parsed) {
    tally.accepted++;
  } else {
    tally.rejected++;
    tally.lines += RejectionLine(decoder, input.name) + "\n";
  }
}

} // namespace

int RunCheck(const CheckOptions& options) {
  // One decoder serves every file, so CheckOne takes a file's warnings and rejection from it
  // before the next Parse.
  DecoderRef decoder = NewDecoder();
  Tally tally;
  for (const std::string& arg : options.paths) {
    for (const std::string& file : Expand(arg, options.allFiles, tally)) {
      CheckOne(*decoder, file, options.warnings, tally);
    }
  }
  double ms = std::chrono::duration<double, std::milli>(tally.parseTime).count();
  char summary[256];
  std::snprintf(summary, sizeof summary,
                "files %llu, accepted %llu, rejected %llu, unreadable %llu, bytes %llu, "
                "parse time %.3f ms\n",
                static_cast<unsigned long long>(tally.accepted + tally.rejected + tally.unreadable),
                static_cast<unsigned long long>(tally.accepted),
                static_cast<unsigned long long>(tally.rejected),
                static_cast<unsigned long long>(tally.unreadable),
                static_cast<unsigned long long>(tally.bytes), ms);
  WriteStdout(tally.lines + summary);
  // Unreadable outranks rejected: one unreadable and five rejected files return kExitUsage.
  if (tally.unreadable > 0) return kExitUsage;
  return tally.rejected > 0 ? kExitRejected : kExitOk;
}

} // namespace pxtool
