// What real receivers make of the descriptions the writer writes. Every
// description of the corpus and of the fresh fixtures (written from the RFCs
// and real peers' documented forms) that the decoder accepts is parsed on an
// encoder and written with nothing changed (support/corpus.h); then
//   - FFmpeg's ffprobe, which opens an RTP session from an SDP file, must
//     find the same streams with the same codec configuration (extradata)
//     in the written text as in the original, wherever it reads the original;
//   - the SDP parsers of GStreamer, GNU oSIP and Sofia-SIP must accept every
//     written text whose original they accept.
// Each receiver is optional: found when the build is configured, and its
// test reports itself skipped without it.
#include "support/corpus.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include <unistd.h>

#include "receivers/peers.h"

namespace {

using pxtest::corpus::Written;
// The accepted descriptions of both fixture folders, written.
std::vector<Written> AllWritten() {
  std::vector<Written> all;
  for (const char* folder : {"corpus", "fresh"}) {
    const std::vector<Written>& some = pxtest::corpus::WrittenCorpus(folder);
    all.insert(all.end(), some.begin(), some.end());
  }
  return all;
}

#ifdef PX_FFPROBE
// A folder of this process's own for the .sdp files ffprobe reads.
class TempDir {
public:
  TempDir()
      : m_path(std::filesystem::temp_directory_path() /
               ("px-sdp-receivers-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(m_path);
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
  }
  std::string Put(const std::string& name, const std::string& text) const {
    const std::string path = (m_path / name).string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

private:
  std::filesystem::path m_path;
};

// The streams ffprobe finds in an SDP file, codec configuration included;
// empty when it cannot read the file.
std::string Streams(const std::string& path) {
  const std::string command =
      std::string(PX_FFPROBE) +
      " -v error -nofind_stream_info -protocol_whitelist file,udp,rtp -show_data_hash CRC32"
      " -show_entries stream=codec_name,sample_rate,channels,extradata_size,extradata_hash '" +
      path + "' 2>/dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return std::string();
  std::string out;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
    out.append(buffer, n);
  const int status = ::pclose(pipe);
  if (status != 0 || out.find("[STREAM]") == std::string::npos) return std::string();
  return out;
}
#endif

TEST(Receivers, FfprobeReadsTheSameStreams) {
#ifndef PX_FFPROBE
  GTEST_SKIP() << "ffprobe was not found when the build was configured";
#else
  TempDir dir;
  size_t readable = 0, same = 0;
  for (const Written& c : AllWritten()) {
    if (!c.written) continue; // the writing tests report it
    SCOPED_TRACE(c.file);
    // ffprobe opens the RTP ports the description names; a port that another
    // program holds for a moment makes one reading fail, so a difference is
    // read again before it counts.
    std::string before, after;
    for (int attempt = 0; attempt < 3; ++attempt) {
      if (attempt > 0) ::usleep(200 * 1000);
      before = Streams(dir.Put("read.sdp", c.text));
      if (before.empty()) break;
      after = Streams(dir.Put("written.sdp", c.out));
      if (after == before) break;
    }
    if (before.empty()) continue;
    ++readable;
    same += after == before;
    EXPECT_EQ(before, after) << "written:\n" << c.out;
  }
  std::cout << "ffprobe reads " << readable << " originals, the same streams from " << same
            << " written texts\n";
  EXPECT_GT(readable, 80u);
#endif
}

// Each peer's verdict on a text: accepted or not.
struct Peer {
  const char* name;
  std::function<bool(const std::string&)> accepts;
};

[[maybe_unused]] void ExpectPeerAcceptsWhatItAccepted(const Peer& peer) {
  size_t accepted = 0, alsoWritten = 0;
  for (const Written& c : AllWritten()) {
    if (!c.written || !peer.accepts(c.text)) continue;
    SCOPED_TRACE(c.file);
    ++accepted;
    const bool ok = peer.accepts(c.out);
    alsoWritten += ok;
    EXPECT_TRUE(ok) << peer.name << " rejects the written text:\n" << c.out;
  }
  std::cout << peer.name << " accepts " << accepted << " originals and " << alsoWritten
            << " of their written texts\n";
  EXPECT_GT(accepted, 0u);
}

TEST(Receivers, GStreamerAcceptsTheWrittenText) {
#if !PX_HAVE_GST_SDP
  GTEST_SKIP() << "gstreamer-sdp-1.0 was not found when the build was configured";
#else
  ExpectPeerAcceptsWhatItAccepted(Peer{"GStreamer", &pxreceivers::GstreamerAccepts});
#endif
}

TEST(Receivers, OsipAcceptsTheWrittenText) {
#if !PX_HAVE_OSIP
  GTEST_SKIP() << "libosip2 was not found when the build was configured";
#else
  ExpectPeerAcceptsWhatItAccepted(Peer{"oSIP", &pxreceivers::OsipAccepts});
#endif
}

TEST(Receivers, SofiaSipAcceptsTheWrittenText) {
#if !PX_HAVE_SOFIA
  GTEST_SKIP() << "sofia-sip-ua was not found when the build was configured";
#else
  ExpectPeerAcceptsWhatItAccepted(Peer{"Sofia-SIP", &pxreceivers::SofiaAccepts});
#endif
}

} // namespace
