// What FFmpeg makes of rewrite's output: for every description of the
// fixture folders that ffprobe reads, it finds the same streams, with the
// same codec configuration, in the text `px-sdp rewrite` writes of it -
// camera answers without o= line (written with the placeholder origin) and
// descriptions with faults (read tolerantly) among them. Skipped when
// ffprobe was not found at configure time.
#include "tool_runner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using pxtooltest::ReadFile;
using pxtooltest::RunTool;
using pxtooltest::ToolRun;

#ifdef PX_FFPROBE
// The streams ffprobe finds in an SDP file; empty when it cannot read it.
std::string Streams(const std::string& path) {
  const std::string command =
      std::string(PX_FFPROBE) +
      " -v error -nofind_stream_info -protocol_whitelist file,udp,rtp -show_data_hash CRC32"
      " -show_entries stream=codec_name,sample_rate,channels,extradata_size,extradata_hash"
      " -of compact '" +
      path + "' 2>/dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return std::string();
  std::string out;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
    out.append(buffer, n);
  if (::pclose(pipe) != 0 || out.find("stream|") == std::string::npos) return std::string();
  return out;
}

std::vector<std::string> Descriptions() {
  std::vector<std::string> files;
  for (const char* folder : {PX_FIXTURE_DIR, PX_TOOL_DATA_DIR, PX_EXAMPLES_DATA_DIR}) {
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      if (entry.is_regular_file() && entry.path().extension() == ".sdp") {
        files.push_back(entry.path().string());
      }
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}
#endif

TEST(Rewrite, FfprobeReadsTheSameStreams) {
#ifndef PX_FFPROBE
  GTEST_SKIP() << "ffprobe was not found when the build was configured";
#else
  // ffprobe knows an SDP file by its name.
  const fs::path dir = fs::temp_directory_path() / ("px-sdp-rewrite-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string written = (dir / "written.sdp").string();
  size_t readable = 0, withoutOrigin = 0;
  for (const std::string& file : Descriptions()) {
    SCOPED_TRACE(file);
    std::string before = Streams(file);
    if (before.empty()) continue;
    ++readable;
    ToolRun run = RunTool({"rewrite", file});
    EXPECT_EQ(run.status, 0) << run.err;
    if (run.status != 0) continue;
    withoutOrigin += run.err.find("has no origin (o= line)") != std::string::npos;
    std::ofstream(written, std::ios::binary) << run.out;
    // ffprobe opens the RTP ports the description names; a port that another
    // program holds for a moment makes one reading fail, so a difference is
    // read again before it counts.
    std::string after = Streams(written);
    for (int attempt = 1; attempt < 3 && after != before; ++attempt) {
      ::usleep(200 * 1000);
      before = Streams(file);
      after = Streams(written);
    }
    EXPECT_EQ(before, after) << "written:\n" << run.out;
  }
  std::error_code ignored;
  fs::remove_all(dir, ignored);
  EXPECT_GT(readable, 100u);
  EXPECT_GE(withoutOrigin, 2u);
#endif
}

} // namespace
