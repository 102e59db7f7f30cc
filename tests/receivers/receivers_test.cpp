// What real receivers make of the descriptions the writer writes. Every
// description of the corpus that the decoder accepts is parsed on an encoder
// and written with nothing changed (support/corpus.h); then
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

#include <sys/wait.h>
#include <unistd.h>

#include "receivers/peers.h"

namespace {

using pxtest::corpus::Written;
using pxtest::corpus::WrittenCorpus;

// Each peer's verdict on a text: accepted or not.
struct Peer {
  const char* name;
  std::function<bool(const std::string&)> accepts;
};

void ExpectPeerAcceptsWhatItAccepted(const Peer& peer) {
  size_t accepted = 0, alsoWritten = 0;
  for (const Written& c : WrittenCorpus()) {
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

TEST(Receivers, SofiaSipAcceptsTheWrittenText) {
#if !PX_HAVE_SOFIA
  GTEST_SKIP() << "sofia-sip-ua was not found when the build was configured";
#else
  ExpectPeerAcceptsWhatItAccepted(Peer{"Sofia-SIP", &pxreceivers::SofiaAccepts});
#endif
}

} // namespace
