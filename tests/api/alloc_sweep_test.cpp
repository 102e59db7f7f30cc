// Allocation failure, swept: for every description of the fixture corpus
// (and every regression input), a host whose allocation hook refuses the
// N-th request, for every N up to the number of requests the whole operation
// makes (and once more refusing every request from the N-th on). Each run
// must end cleanly: no crash (the sanitizer builds run this too), the host's
// blocks balance after Release, and a refused allocation shows as a failed
// operation - Parse false with no document left, a null factory, Encode null
// - never as a document that silently lost a line.
#include "../../fuzz/sdp_walk.h"
#include "api/encoder_setter_calls.h"
#include "support/alloc_host.h"
#include "support/rebuild.h"

#include <px_parser_sdp.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Plexwood::NetworkStreaming::ISdpDecoder;
using Plexwood::NetworkStreaming::ISdpEncoder;
using Plexwood::NetworkStreaming::ISdpMediaInfoEncoder;
using Plexwood::NetworkStreaming::SdpFreeFn;

struct Fixture {
  std::string name;
  std::string text;
};

// Every description of the corpus, then the regression inputs of past
// findings.
std::vector<Fixture> CorpusFixtures() {
  std::vector<Fixture> out;
  for (const char* folder : {"corpus", "regress"}) {
    const std::filesystem::path root = std::filesystem::path(PX_FIXTURE_DIR) / folder;
    if (!std::filesystem::exists(root)) continue;
    std::vector<Fixture> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
      if (!entry.is_regular_file() || entry.path().extension() != ".sdp") continue;
      std::ifstream in(entry.path(), std::ios::binary);
      found.push_back(
          {std::string(folder) + "/" + std::filesystem::relative(entry.path(), root).string(),
           std::string(std::istreambuf_iterator<char>(in), {})});
    }
    std::sort(found.begin(), found.end(),
              [](const Fixture& a, const Fixture& b) { return a.name < b.name; });
    out.insert(out.end(), found.begin(), found.end());
  }
  return out;
}

SdpFreeFn HostFree() { return reinterpret_cast<SdpFreeFn>(pxtest::CountingGetRc("free")); }

// The first line of the clean dump that the other dump lacks or changes;
// empty when they are equal.
std::string FirstDifference(const std::string& clean, const std::string& other) {
  if (clean == other) return "";
  size_t i = 0;
  while (i < clean.size() && i < other.size() && clean[i] == other[i])
    ++i;
  const size_t lineStart = i == 0 ? 0 : clean.rfind('\n', i - 1) + 1;
  const size_t lineEnd = clean.find('\n', lineStart);
  return clean.substr(lineStart,
                      lineEnd == std::string::npos ? std::string::npos : lineEnd - lineStart);
}

// Parse and every query, with the counting host; returns the dump when the
// description parsed. Records in *refusedInParse whether the host refused a
// request during Parse (factory and queries excluded).
struct ParseRun {
  bool created = false;
  bool parsed = false;
  bool refusedInParse = false;
  bool refusedInQueries = false;
  std::string dump;
};

ParseRun ParseAndQuery(const std::string& text) {
  ParseRun run;
  ISdpDecoder* d = GetSdpDecoderInterface(&pxtest::CountingGetRc);
  if (!d) {
    EXPECT_GT(pxtest::FailedAllocations(), 0u) << "decoder factory failed without cause";
    return run;
  }
  run.created = true;
  const uint64_t beforeParse = pxtest::FailedAllocations();
  run.parsed = d->Parse(text.data(), static_cast<uint32_t>(text.size()));
  const uint64_t afterParse = pxtest::FailedAllocations();
  run.refusedInParse = afterParse > beforeParse;
  pxfuzz::Walk walk(&run.dump, text.size() + 2, HostFree());
  if (run.parsed) {
    walk.Decoder(d);
  } else {
    walk.EmptyDecoder(d);
  }
  run.refusedInQueries = pxtest::FailedAllocations() > afterParse;
  EXPECT_TRUE(walk.Ok()) << walk.Violation();
  EXPECT_EQ(2u, d->AddRef());
  EXPECT_EQ(1u, d->Release());
  EXPECT_EQ(0u, d->Release());
  return run;
}

TEST(AllocationSweep, ParseAndQueryEveryFixture) {
  const std::vector<Fixture> fixtures = CorpusFixtures();
  ASSERT_GT(fixtures.size(), 200u);
  uint64_t allocations = 0, runs = 0, degraded = 0;
  for (const Fixture& f : fixtures) {
    SCOPED_TRACE(f.name);
    pxtest::ResetAllocHost();
    const ParseRun clean = ParseAndQuery(f.text);
    ASSERT_TRUE(clean.created);
    ASSERT_FALSE(clean.refusedInParse || clean.refusedInQueries);
    const std::string& cleanDump = clean.dump;

    const uint64_t total = pxtest::SweepAllocationFailures([&] {
      const ParseRun r = ParseAndQuery(f.text);
      if (!r.created) return;
      if (r.parsed) {
        // A refusal can never turn a rejected text into a document, and a
        // document that Parse reports must hold everything the text has.
        ASSERT_TRUE(clean.parsed) << "parsed only under allocation failure";
        if (r.refusedInParse && !r.refusedInQueries) {
          ++degraded;
          const std::string lost = FirstDifference(cleanDump, r.dump);
          EXPECT_EQ("", lost) << "Parse reported success after a refused allocation lost "
                                 "or changed this answer";
        }
      } else if (clean.parsed) {
        EXPECT_TRUE(r.refusedInParse) << "Parse failed without a refused allocation";
      }
      ++runs;
    });
    allocations += total;
    if (::testing::Test::HasFailure()) return;
  }
  std::printf("[   info   ] %zu fixtures, %llu allocation points, %llu runs, %llu parses "
              "that succeeded despite a refusal\n",
              fixtures.size(), static_cast<unsigned long long>(allocations),
              static_cast<unsigned long long>(runs), static_cast<unsigned long long>(degraded));
}

// Rebuilds a parsed description through an encoder on the counting host and
// encodes it. A refusal during the rebuild may only cost the value whose
// setter was refused (setters report nothing); a refusal during Encode must
// make Encode fail; a text that Encode hands out always parses.
TEST(AllocationSweep, RebuildAndEncodeEveryFixture) {
  const std::vector<Fixture> fixtures = CorpusFixtures();
  uint64_t allocations = 0, written = 0, refusedEncodes = 0;
  for (const Fixture& f : fixtures) {
    // The sweep is about the corpus; the regression inputs are replayed whole
    // by the fuzz targets.
    if (f.name.compare(0, 8, "regress/") == 0) continue;
    SCOPED_TRACE(f.name);
    // The source document lives on the standard pair: only the encoder's
    // requests are counted and refused.
    ISdpDecoder* source = GetSdpDecoderInterface(nullptr);
    ASSERT_NE(nullptr, source);
    if (!source->Parse(f.text.data(), static_cast<uint32_t>(f.text.size())) ||
        !pxtest::PredictEncodeFailure(*source).empty()) {
      source->Release();
      continue;
    }
    const std::vector<std::string> expected =
        pxtest::CarriedValues(*source, pxtest::FormatSource::kRtpMaps);

    allocations += pxtest::SweepAllocationFailures([&] {
      ISdpEncoder* encoder = GetSdpEncoderInterface(&pxtest::CountingGetRc);
      if (!encoder) {
        EXPECT_GT(pxtest::FailedAllocations(), 0u) << "encoder factory failed without cause";
        return;
      }
      pxtest::RebuildDescription(*source, *encoder);
      const uint64_t beforeEncode = pxtest::FailedAllocations();
      ISdpDecoder* side = encoder->Encode();
      const bool refusedInEncode = pxtest::FailedAllocations() > beforeEncode;
      if (refusedInEncode) {
        ++refusedEncodes;
        EXPECT_EQ(nullptr, side) << "Encode succeeded after a refused allocation";
      } else if (beforeEncode == 0) {
        EXPECT_NE(nullptr, side) << "Encode failed without a refused allocation";
      }
      if (side) {
        ++written;
        uint32_t length = 0;
        const char* text = side->GetSdpText(&length);
        EXPECT_NE(nullptr, text);
        ISdpDecoder* reread = GetSdpDecoderInterface(nullptr);
        EXPECT_TRUE(text && reread->Parse(text, length)) << (text ? text : "");
        if (beforeEncode == 0) {
          EXPECT_EQ(expected, pxtest::CarriedValues(*reread, pxtest::FormatSource::kMediaLine));
        }
        reread->Release();
      }
      EXPECT_EQ(0u, encoder->Release());
    });
    source->Release();
    if (::testing::Test::HasFailure()) return;
  }
  std::printf("[   info   ] %llu allocation points, %llu texts written, %llu refusals inside "
              "Encode\n",
              static_cast<unsigned long long>(allocations),
              static_cast<unsigned long long>(written),
              static_cast<unsigned long long>(refusedEncodes));
}

// The factories make a whole object or none: a refused allocation inside
// one gives null, and an object they hand out works - an encoder encodes
// with its own fresh session id once it has an address, a decoder parses.
TEST(AllocationSweep, FactoriesMakeAWholeObjectOrNone) {
  const uint64_t encoderAllocations = pxtest::SweepAllocationFailures([] {
    ISdpEncoder* e = GetSdpEncoderInterface(&pxtest::CountingGetRc);
    const bool refused = pxtest::FailedAllocations() > 0;
    if (!e) {
      EXPECT_TRUE(refused) << "encoder factory failed without cause";
      return;
    }
    EXPECT_FALSE(refused) << "an encoder made in spite of a refused allocation";
    e->SetOriginAddress("192.0.2.1", 9);
    if (ISdpDecoder* d = e->Encode()) {
      uint32_t length = 0;
      const char* text = d->GetSdpText(&length);
      ASSERT_NE(nullptr, text);
      EXPECT_GT(d->GetOriginSessionId(), 0);
      EXPECT_EQ(0u, std::string(text, length)
                        .find("v=0\r\no=- " + std::to_string(d->GetOriginSessionId()) + " "));
    }
    EXPECT_EQ(0u, e->Release());
  });
  EXPECT_GT(encoderAllocations, 1u);
  pxtest::SweepAllocationFailures([] {
    ISdpDecoder* d = GetSdpDecoderInterface(&pxtest::CountingGetRc);
    const bool refused = pxtest::FailedAllocations() > 0;
    if (!d) {
      EXPECT_TRUE(refused) << "decoder factory failed without cause";
      return;
    }
    EXPECT_FALSE(refused) << "a decoder made in spite of a refused allocation";
    const std::string text = "v=0\r\no=- 1 2 IN IP4 192.0.2.1\r\ns=x\r\nt=0 0\r\n";
    const bool parsed = d->Parse(text.data(), static_cast<uint32_t>(text.size()));
    EXPECT_TRUE(parsed || pxtest::FailedAllocations() > 0);
    if (parsed) {
      EXPECT_STREQ("192.0.2.1", d->GetOriginAddress());
    }
    EXPECT_EQ(0u, d->Release());
  });
}

// Setters that allocate without taking a text: they make the line object
// they set when it is missing.
std::vector<pxtest::SetterRow> ValueSetterRows() {
  using E = ISdpEncoder&;
  using M = ISdpMediaInfoEncoder&;
  using T = const char*;
  using L = int32_t;
  return {
      {"SetKeyMethod", [](E e, M, T, L) { e.SetKeyMethod(2); }, ""},
      {"SetConnectionNetType", [](E e, M, T, L) { e.SetConnectionNetType(1); }, ""},
      {"SetConnectionTtl", [](E e, M, T, L) { e.SetConnectionTtl(9); }, ""},
      {"SetBandwidthValue", [](E e, M, T, L) { e.SetBandwidthValue(9); }, ""},
      {"AddMedia", [](E e, M, T, L) { e.AddMedia(); }, ""},
      {"media SetKeyMethod", [](E, M m, T, L) { m.SetKeyMethod(2); }, ""},
      {"media SetConnectionAddrType", [](E, M m, T, L) { m.SetConnectionAddrType(1); }, ""},
      {"media SetConnectionNumAddresses", [](E, M m, T, L) { m.SetConnectionNumAddresses(3); }, ""},
      {"media SetBandwidthValue", [](E, M m, T, L) { m.SetBandwidthValue(9); }, ""},
  };
}

// A description with nothing but its origin address and a section with its
// rtpmap: the setters then make the line objects they set.
ISdpMediaInfoEncoder* BuildBare(ISdpEncoder& e) {
  e.SetOriginAddress("192.0.2.1", 9);
  ISdpMediaInfoEncoder* m = e.AddMedia();
  if (m) m->AddAttribute("rtpmap", "96 H264/90000", 6, 13);
  return m;
}

// Every setter, on a description that has each line (built, and parsed on
// the encoder) and on one that has none, with the N-th allocation of the call refused (and every
// one from the N-th on): when a refusal happened, the encoder writes and answers exactly what it
// did before the call (its session version set back, since the call renewed it), and nothing leaks.
TEST(AllocationSweep, RefusedSetterChangesNothing) {
  std::vector<pxtest::SetterRow> rows = pxtest::TextSetterRows();
  for (pxtest::SetterRow& row : ValueSetterRows())
    rows.push_back(std::move(row));
  std::vector<pxtest::BaseDescription> bases = pxtest::BaseDescriptions();
  bases.push_back({"bare description", &BuildBare});
  uint64_t points = 0, refusals = 0;
  for (const auto& base : bases) {
    SCOPED_TRACE(base.what);
    for (const pxtest::SetterRow& row : rows) {
      SCOPED_TRACE(row.what);
      const std::string text = row.clean;
      // One run: the call's own requests are counted from 1 and the failAt-th
      // refused; returns how many the call made.
      const auto run = [&](uint64_t failAt, bool all) -> uint64_t {
        pxtest::ResetAllocHost();
        ISdpEncoder* e = GetSdpEncoderInterface(&pxtest::CountingGetRc);
        EXPECT_NE(nullptr, e);
        if (!e) return 0;
        ISdpMediaInfoEncoder* m = base.build(*e);
        EXPECT_NE(nullptr, m);
        const std::string before = pxtest::EncoderState(*e, -1, HostFree());
        const int64_t version = e->Encode()->GetOriginSessionVersion();
        int64_t live = pxtest::LiveBlocks();
        pxtest::ResetAllocHost(failAt, all);
        if (m) row.call(*e, *m, text.c_str(), static_cast<int32_t>(text.size()));
        const bool refused = pxtest::FailedAllocations() > 0;
        const uint64_t requests = pxtest::Allocations() + pxtest::FailedAllocations();
        live += pxtest::LiveBlocks();
        pxtest::ResetAllocHost();
        if (refused) {
          ++refusals;
          EXPECT_EQ(before, pxtest::EncoderState(*e, version, HostFree()))
              << "allocation " << failAt << (all ? " and later" : "") << " refused";
        }
        EXPECT_EQ(0u, e->Release());
        EXPECT_EQ(0, live + pxtest::LiveBlocks()) << "leak when allocation " << failAt << " fails";
        return requests;
      };
      const uint64_t total = run(0, false);
      points += total;
      for (uint64_t n = 1; n <= total && !::testing::Test::HasFailure(); ++n) {
        run(n, false);
        run(n, true);
      }
      if (::testing::Test::HasFailure()) return;
    }
  }
  EXPECT_GT(refusals, 0u);
  std::printf("[   info   ] %zu setters, %llu allocation points, %llu refused calls\n", rows.size(),
              static_cast<unsigned long long>(points), static_cast<unsigned long long>(refusals));
}

} // namespace
