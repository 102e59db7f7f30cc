// Threads: queries from several threads on one parsed document and its media
// sections; one thread editing an encoder (session and media setters) while
// others encode and query it through its decoder side; independent objects
// on every thread at once. Meant for the ThreadSanitizer build (the tsan
// preset), where a missing lock shows as a reported race; in the other builds
// the answers are still checked.
//
// The readers of an encoder under change use what the interface allows: the
// sections (valid until removed) and the numbers the queries return. Strings
// and rtpmap entries handed out are valid only until the next change, so they
// are checked for presence, never read, while the editor runs.
#include "../../fuzz/sdp_walk.h"
#include "support/rebuild.h"

#include <px_parser_sdp.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Plexwood::NetworkStreaming::ISdpDecoder;
using Plexwood::NetworkStreaming::ISdpEncoder;
using Plexwood::NetworkStreaming::ISdpMediaInfo;
using Plexwood::NetworkStreaming::ISdpMediaInfoEncoder;
using Plexwood::NetworkStreaming::ISdpMediaRtpMap;

struct ReleaseDecoder {
  void operator()(ISdpDecoder* d) const {
    if (d) d->Release();
  }
};
using DecoderPtr = std::unique_ptr<ISdpDecoder, ReleaseDecoder>;

std::string Fixture(const char* relative) {
  std::ifstream in(std::string(PX_FIXTURE_DIR) + "/corpus/" + relative, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Descriptions with many kinds of line: parameter sets and configurations,
// several sections, r=/z=/k=/e=/p= lines.
const char* const kRich[] = {"rtsp/gortsplib-avoip-live555-h265-server-aac.sdp",
                             "webrtc/jitsi-3way-interop-unified-plan-offer-8-mlines.sdp",
                             "broadcast/pion-canonical-unmarshal.sdp",
                             "broadcast/sdpoker-st2110-20.sdp"};

std::string Dump(ISdpDecoder* d, size_t cap) {
  std::string out;
  pxfuzz::Walk walk(&out, cap, nullptr);
  walk.Decoder(d);
  EXPECT_TRUE(walk.Ok()) << walk.Violation();
  return out;
}

void RunThreads(int count, const std::function<void(int)>& body) {
  std::atomic<int> ready{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < count; ++t) {
    threads.emplace_back([&, t] {
      ++ready;
      while (ready.load() < count)
        std::this_thread::yield();
      body(t);
    });
  }
  for (std::thread& th : threads)
    th.join();
}

TEST(Concurrency, ManyThreadsQueryOneDocument) {
  for (const char* name : kRich) {
    SCOPED_TRACE(name);
    const std::string text = Fixture(name);
    DecoderPtr d(GetSdpDecoderInterface(nullptr));
    ASSERT_TRUE(d->Parse(text.data(), static_cast<uint32_t>(text.size())));
    ASSERT_GT(d->GetMediaCount(), 0u);
    const std::string expected = Dump(d.get(), text.size() + 2);

    constexpr int kThreads = 6;
    std::vector<int> mismatches(kThreads, 0);
    RunThreads(kThreads, [&](int t) {
      for (int round = 0; round < 20; ++round) {
        // Half the threads walk the document, half go straight at the
        // sections, so both the document's and the sections' locks are hit
        // from several threads.
        if (t % 2 == 0) {
          std::string out;
          pxfuzz::Walk walk(&out, text.size() + 2, nullptr);
          walk.Decoder(d.get());
          if (out != expected || !walk.Ok()) ++mismatches[t];
        } else {
          for (uint32_t i = 0; i < d->GetMediaCount(); ++i) {
            pxfuzz::Walk walk(nullptr, text.size() + 2, nullptr);
            walk.Media(d->GetMediaAt(i));
            if (!walk.Ok() || d->FindMediaByTrackId(d->GetMediaAt(i)->GetTrackId()) == nullptr)
              ++mismatches[t];
          }
        }
      }
    });
    for (int t = 0; t < kThreads; ++t)
      EXPECT_EQ(0, mismatches[t]) << "thread " << t;
  }
}

// The editor's session and media changes against queries through the
// decoder side and against Encode, all at once.
TEST(Concurrency, EditorAgainstEncodeAndQueries) {
  pxtest::EncoderPtr enc = pxtest::MakeEncoder();
  ASSERT_NE(nullptr, enc);
  enc->SetOriginAddress("192.0.2.1", 9);
  enc->SetSessionName("start", 5);
  ISdpMediaInfoEncoder* first = enc->AddMedia();
  ASSERT_NE(nullptr, first);
  first->SetMediaType(1);
  first->SetPort(5000);
  first->AddAttribute("rtpmap", "96 H264/90000", 6, 13);
  ISdpDecoder* side = enc->Encode();
  ASSERT_NE(nullptr, side);

  constexpr int kRounds = 300;
  constexpr int kMaxMedia = 6;
  std::atomic<bool> editing{true};
  std::atomic<int> encoded{0}, failures{0}, queries{0};
  std::vector<ISdpMediaInfoEncoder*> media{first};

  RunThreads(5, [&](int t) {
    if (t == 0) { // the editor
      // It starts once the others are under way, and lets them in between
      // its rounds, so that the changes overlap the encodes and queries even
      // where threads run one at a time (valgrind).
      while (encoded.load() == 0 || queries.load() < 3)
        std::this_thread::yield();
      for (int i = 0; i < kRounds; ++i) {
        if (i % 3 == 0) std::this_thread::yield();
        const std::string n = std::to_string(i);
        const std::string mail = "user" + n + "@example.com";
        const std::string old = "user" + std::to_string(i - 3) + "@example.com";
        enc->SetSessionName(("name " + n).c_str(), static_cast<int32_t>(n.size() + 5));
        enc->SetVersion(i % 3);
        enc->AddEmail(mail.c_str(), static_cast<int32_t>(mail.size()));
        enc->RemoveEmail(old.c_str());
        enc->AddAttribute("tool", n.c_str(), 4, static_cast<int32_t>(n.size()));
        if (i % 2) enc->RemoveAttribute("tool");
        enc->SetConnectionNetType(0);
        enc->SetConnectionAddrType(0);
        enc->SetConnectionAddress("224.2.1.1", 9);
        enc->SetConnectionTtl(static_cast<uint8_t>(i));
        enc->AddBandwidth("AS", n.c_str(), 2, static_cast<int32_t>(n.size()));
        enc->RemoveFirstBandwidth();
        if (i % 50 == 0 && media.size() < kMaxMedia) {
          ISdpMediaInfoEncoder* m = enc->AddMedia();
          if (m) {
            m->AddAttribute("rtpmap", "0 PCMU/8000", 6, 11);
            m->SetMediaType(0);
            media.push_back(m);
          }
        }
        ISdpMediaInfoEncoder* m = media[static_cast<size_t>(i) % media.size()];
        m->SetPort(5000 + i);
        m->SetInformation(n.c_str(), static_cast<int32_t>(n.size()));
        m->AddAttribute("fmtp", ("96 x=" + n).c_str(), 4, static_cast<int32_t>(n.size() + 5));
        m->RemoveAttribute("fmtp", 4);
        m->AddBandwidth("AS", "64", 2, 2);
        m->RemoveFirstBandwidth();
        m->SetConnectionNetType(0);
        m->SetConnectionAddrType(0);
        m->SetConnectionAddress("198.51.100.1", 12);
        m->SetConnectionNumAddresses(static_cast<uint8_t>(i));
        if (i % 7 == 0) m->RemoveConnection();
      }
      editing = false;
    } else if (t == 1) { // the writer: every text it gets must parse
      do {
        ISdpDecoder* d = enc->Encode();
        if (!d) continue; // a section added a moment ago may not have its rtpmap yet
        uint32_t length = 0;
        const char* text = d->GetSdpText(&length);
        DecoderPtr check(GetSdpDecoderInterface(nullptr));
        if (!text || !check->Parse(text, length)) ++failures;
        ++encoded;
      } while (editing.load());
    } else { // the readers
      do {
        if (side->GetVersion() < 0 || side->GetSessionName() == nullptr) ++failures;
        for (uint32_t i = 0; i < 4; ++i)
          (void)side->GetEmail(i);
        int32_t value = 0, type = 0;
        const char* typeName = nullptr;
        (void)side->GetBandwidthAt(0, &value, &type, &typeName);
        (void)side->GetAttributePairCount(0);
        (void)side->FindAttributeValue("tool");
        if (side->GetOriginAddress() == nullptr) ++failures;
        (void)side->GetConnectionTtl();
        const uint32_t count = side->GetMediaCount();
        if (count == 0 || count > kMaxMedia) ++failures;
        for (uint32_t i = 0; i < count; ++i) {
          ISdpMediaInfo* m = side->GetMediaAt(i);
          if (!m) continue;
          // (a section just added has no rtpmap entry for a moment)
          if (i == 0 && (m->GetFirstPayloadType() != 96 || !m->GetRtpMap(0))) ++failures;
          if (m->GetPort() < 0) ++failures;
          (void)m->GetInformation();
          (void)m->GetAttributePairCount(0);
          (void)m->FindAttribute("fmtp");
          (void)m->GetConnectionNumAddresses();
          (void)m->GetFirstBandwidth(&value, &type, &typeName);
          (void)m->GetTrackId();
          (void)m->GetEncodingId();
          uint32_t configLength = 0;
          (void)m->GetCodecConfig(&configLength);
          if (side->FindMediaByTrackId(m->GetTrackId()) == nullptr) ++failures;
        }
        ++queries;
      } while (editing.load());
    }
  });
  EXPECT_EQ(0, failures.load());
  EXPECT_GT(encoded.load(), 0);
  EXPECT_GT(queries.load(), 0);

  // Quiet again: the description holds the editor's last values.
  ASSERT_EQ(side, enc->Encode());
  EXPECT_STREQ("name 299", side->GetSessionName());
  EXPECT_STREQ("user297@example.com", side->GetEmail(0));
  EXPECT_STREQ("user299@example.com", side->GetEmail(2));
  EXPECT_EQ(nullptr, side->GetEmail(3));
  EXPECT_EQ(static_cast<uint32_t>(media.size()), side->GetMediaCount());
  EXPECT_EQ(5000 + kRounds - 1,
            side->GetMediaAt(static_cast<uint32_t>((kRounds - 1) % media.size()))->GetPort());
  Dump(side, UINT32_MAX);
}

// Objects share nothing: every thread parses, rebuilds and encodes its own
// descriptions at the same time.
TEST(Concurrency, IndependentObjectsOnEveryThread) {
  std::vector<std::string> texts;
  for (const char* name : kRich)
    texts.push_back(Fixture(name));
  constexpr int kThreads = 6;
  std::vector<int> bad(kThreads, 0);
  RunThreads(kThreads, [&](int t) {
    for (int round = 0; round < 10; ++round) {
      const std::string& text = texts[static_cast<size_t>(t + round) % texts.size()];
      DecoderPtr d(GetSdpDecoderInterface(nullptr));
      if (!d || !d->Parse(text.data(), static_cast<uint32_t>(text.size()))) {
        ++bad[t];
        continue;
      }
      pxtest::EncoderPtr e = pxtest::MakeEncoder();
      if (!e) {
        ++bad[t];
        continue;
      }
      pxtest::RebuildDescription(*d, *e);
      ISdpDecoder* written = e->Encode();
      const bool unwritable = !pxtest::PredictEncodeFailure(*d).empty();
      if ((written == nullptr) != unwritable) ++bad[t];
      if (written && written->GetOriginSessionVersion() < 0) ++bad[t];
    }
  });
  for (int t = 0; t < kThreads; ++t)
    EXPECT_EQ(0, bad[t]) << "thread " << t;
}

} // namespace
