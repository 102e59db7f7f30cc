// The benchmark driver: loads the corpus, learns what every engine accepts,
// registers the cases with Google Benchmark, runs them and prints the summary
// table (per description, MB/s, allocations, ratios, scaling, targets).
//
// Own options (Google Benchmark's --benchmark_* flags work as usual):
//   --px-corpus=DIR    corpus folder (default: the repository's fixtures)
//   --px-quick         scaling up to 1 MB only
//   --px-no-scaling    no scaling cases
//   --px-no-building   no building cases
//   --px-table=FILE    also write the summary table to FILE
//   --px-malloc=default|retain  glibc's own malloc settings (the default, as
//                      a host has them) or keep freed memory in the process
//                      (see KeepFreedMemory)
//   --px-drive=OP      no benchmarks: run OP (parse, read, write) over the
//                      common set --px-loops=N times, for callgrind and
//                      other profilers (read: parse, read every value, free)
//   --px-drive-engine=NAME  the engine to drive (ours, gst, osip, sofia,
//                      floor; default ours). Parse drives the common set,
//                      write the common-write set.
//   --px-drive-set=SET the set to drive (common or corpus; default common,
//                      and common-write for write)
//   --px-drive-scale=SHAPE:BYTES  drive over one generated scaling input
//                      instead (e.g. media-sections:1000000)
#include "bench_registry.h"
#include "bench_report.h"
#include "building.h"
#include "engine.h"
#include "heap_counter.h"
#include "host_hooks.h"
#include "ours.h"
#include "scaling_inputs.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>

namespace pxbench {

Registry& Registry::Get() {
  static Registry r;
  return r;
}

namespace {

namespace fs = std::filesystem;

struct Options {
  std::string corpus = PX_BENCH_CORPUS_DIR;
  bool quick = false;
  bool scaling = true;
  bool building = true;
  std::string tableFile;
  std::string drive;
  std::string driveScale;
  std::string driveEngine = "ours";
  std::string driveSet = "common";
  int loops = 20;
  // Keep freed memory in the process (see KeepFreedMemory).
  bool retainMemory = false;
};

// The single files named by the task: a small camera description and a large
// browser offer.
const char kCameraSmall[] = "rtsp/retina-hikvision-describe.sdp";
const char kBrowserLarge[] = "webrtc/jitsi-3way-interop-unified-plan-offer-8-mlines.sdp";

std::vector<Text> LoadCorpus(const std::string& dir) {
  std::vector<Text> texts;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file() || it->path().extension() != ".sdp") continue;
    std::ifstream in(it->path(), std::ios::binary);
    std::ostringstream data;
    data << in.rdbuf();
    texts.push_back(Text{fs::relative(it->path(), dir).generic_string(), data.str()});
  }
  std::sort(texts.begin(), texts.end(),
            [](const Text& a, const Text& b) { return a.name < b.name; });
  return texts;
}

uint64_t CountLines(const std::string& s) {
  return static_cast<uint64_t>(std::count(s.begin(), s.end(), '\n')) +
         (!s.empty() && s.back() != '\n' ? 1 : 0);
}

// One counted pass of op over every item: heap calls through the malloc
// wrappers, and our host hooks. A first uncounted pass keeps one-time set-up
// of a library (type registration, caches) out of the figures.
AllocStats CountPass(size_t items, const std::function<void(size_t)>& op) {
  AllocStats a;
  if (items == 0) return a;
  for (size_t i = 0; i < items; ++i)
    op(i);
  HeapTrack(true);
  const HeapCounts h0 = HeapSnapshot();
  const HookCounts k0 = HookSnapshot();
  double peak = 0;
  for (size_t i = 0; i < items; ++i) {
    HeapResetPeak();
    const int64_t before = HeapSnapshot().live;
    op(i);
    peak += static_cast<double>(HeapSnapshot().peak - before);
  }
  const HeapCounts h1 = HeapSnapshot();
  const HookCounts k1 = HookSnapshot();
  HeapTrack(false);
  const double n = static_cast<double>(items);
  a.measured = true;
  a.heapCalls = static_cast<double>(h1.calls - h0.calls) / n;
  a.heapBytes = static_cast<double>(h1.bytes - h0.bytes) / n;
  a.peakBytes = peak / n;
  a.hookAllocs = static_cast<double>(k1.allocs - k0.allocs) / n;
  a.hookBytes = static_cast<double>(k1.bytes - k0.bytes) / n;
  return a;
}

// The heap of one parse of each text that engine accepts: held once the
// parse returned, and the peak during it, against the text's size. Counted
// through the malloc wrappers, so the figures are the same for every engine
// (usable sizes of the blocks, the allocator's own headers left out).
MemoryStats MemoryPass(Engine* e, const std::vector<const Text*>& texts) {
  MemoryStats m;
  for (const Text* t : texts) {
    if (void* kept = e->ParseKeep(*t)) e->FreeKept(kept); // one-time set-up out of the figures
  }
  double held = 0, peak = 0, bytes = 0;
  HeapTrack(true);
  for (const Text* t : texts) {
    HeapResetPeak();
    const int64_t before = HeapSnapshot().live;
    void* kept = e->ParseKeep(*t);
    const HeapCounts after = HeapSnapshot();
    if (!kept) continue;
    const double h = static_cast<double>(after.live - before);
    const double p = static_cast<double>(after.peak - before);
    const double n = static_cast<double>(t->data.size());
    held += h;
    peak += p;
    bytes += n;
    ++m.descriptions;
    const double bound = 3 * n + 1024;
    if (h > bound || p > bound) ++m.overBound;
    const double worst = ((h > p ? h : p) - 1024) / n;
    if (worst > m.worstPerByte) m.worstPerByte = worst;
    e->FreeKept(kept);
  }
  HeapTrack(false);
  if (m.descriptions == 0) return m;
  m.measured = true;
  m.heldPerByte = held / bytes;
  m.peakPerByte = peak / bytes;
  m.heldPerDescription = held / static_cast<double>(m.descriptions);
  return m;
}

void Register(CaseInfo info, std::function<void()> body) {
  const uint64_t items = info.descriptions;
  const uint64_t bytes = info.bytes;
  const std::string name = info.benchName;
  Registry::Get().Add(std::move(info));
  benchmark::RegisterBenchmark(
      name.c_str(),
      [body, items, bytes](benchmark::State& st) {
        for (auto _ : st)
          body();
        st.SetItemsProcessed(st.iterations() * static_cast<int64_t>(items));
        st.SetBytesProcessed(st.iterations() * static_cast<int64_t>(bytes));
      })
      ->Unit(benchmark::kMicrosecond)
      // the spread over the repetitions, beside their median
      ->ComputeStatistics(
          "min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
      ->ComputeStatistics("max", [](const std::vector<double>& v) {
        return *std::max_element(v.begin(), v.end());
      });
}

CaseInfo MakeCase(const std::string& set, const std::string& engine, const std::string& op,
                  const std::vector<const Text*>& texts) {
  CaseInfo c;
  c.benchName = set + "/" + engine + "/" + op;
  c.set = set;
  c.engine = engine;
  c.op = op;
  c.descriptions = texts.size();
  for (const Text* t : texts) {
    c.bytes += t->data.size();
    c.lines += CountLines(t->data);
  }
  return c;
}

// Prepared descriptions of the write cases live until the end of the run.
struct Prepared {
  Engine* engine;
  void* handle;
};
std::vector<Prepared> g_prepared;

void RegisterParse(Engine* e, const TextSet& s, const std::string& op = "parse") {
  if (s.texts.empty()) return;
  const std::vector<const Text*> texts = s.texts;
  CaseInfo c = MakeCase(s.name, e->Name(), op, texts);
  c.alloc = CountPass(texts.size(), [e, &texts](size_t i) { e->ParseFree(*texts[i]); });
  if (std::strcmp(e->Name(), "ours") != 0) c.alloc.hookAllocs = c.alloc.hookBytes = -1;
  if (op == "parse") c.memory = MemoryPass(e, texts);
  Register(std::move(c), [e, texts] {
    size_t ok = 0;
    for (const Text* t : texts)
      ok += e->ParseFree(*t);
    benchmark::DoNotOptimize(ok);
  });
}

// The host's whole job: parse, read every value, free.
void RegisterParseRead(Engine* e, const TextSet& s) {
  if (s.texts.empty() || !e->HasReader()) return;
  const std::vector<const Text*> texts = s.texts;
  CaseInfo c = MakeCase(s.name, e->Name(), "parse_read", texts);
  c.alloc = CountPass(texts.size(), [e, &texts](size_t i) {
    bool accepted = false;
    benchmark::DoNotOptimize(e->ParseRead(*texts[i], &accepted));
  });
  if (std::strcmp(e->Name(), "ours") != 0) c.alloc.hookAllocs = c.alloc.hookBytes = -1;
  Register(std::move(c), [e, texts] {
    uint64_t h = 0;
    bool accepted = false;
    for (const Text* t : texts)
      h += e->ParseRead(*t, &accepted);
    benchmark::DoNotOptimize(h);
  });
}

void RegisterWrite(Engine* e, const TextSet& s) {
  std::vector<void*> handles;
  std::vector<const Text*> texts;
  uint64_t written = 0;
  for (const Text* t : s.texts) {
    void* h = e->PrepareWrite(*t);
    if (!h) continue;
    const size_t n = e->Write(h);
    if (n == 0) {
      e->ReleaseWrite(h);
      continue;
    }
    written += n;
    handles.push_back(h);
    texts.push_back(t);
    g_prepared.push_back(Prepared{e, h});
  }
  if (handles.empty()) return;
  CaseInfo c = MakeCase(s.name, e->Name(), "write", texts);
  c.bytes = written; // MB/s of the text written
  c.alloc = CountPass(handles.size(), [e, &handles](size_t i) { e->Write(handles[i]); });
  if (std::strcmp(e->Name(), "ours") != 0) c.alloc.hookAllocs = c.alloc.hookBytes = -1;
  Register(std::move(c), [e, handles] {
    size_t n = 0;
    for (void* h : handles)
      n += e->Write(h);
    benchmark::DoNotOptimize(n);
  });
}

void RegisterOursExtras(const TextSet& s, bool codec) {
  if (!HaveDecoder() || s.texts.empty()) return;
  const std::vector<const Text*> texts = s.texts;
  {
    // one decoder for the whole run: Parse drops the previous document
    CaseInfo c = MakeCase(s.name, "ours", "parse_reuse", texts);
    sdp::ISdpDecoder* keep = NewDecoder();
    c.alloc = CountPass(texts.size(), [keep, &texts](size_t i) {
      keep->Parse(texts[i]->data.data(), static_cast<uint32_t>(texts[i]->data.size()));
    });
    keep->Release();
    Register(std::move(c), [texts] {
      static sdp::ISdpDecoder* d = NewDecoder(); // lives for the process
      size_t ok = 0;
      for (const Text* t : texts)
        ok += d->Parse(t->data.data(), static_cast<uint32_t>(t->data.size()));
      benchmark::DoNotOptimize(ok);
    });
  }
  if (codec) {
    const auto config = [](const Text& t) {
      sdp::ISdpDecoder* d = NewDecoder();
      uint64_t n = 0;
      if (d->Parse(t.data.data(), static_cast<uint32_t>(t.data.size()))) n = ReadCodecConfigs(d);
      d->Release();
      return n;
    };
    CaseInfo c = MakeCase(s.name, "ours", "parse_codec", texts);
    c.alloc = CountPass(texts.size(), [&](size_t i) { config(*texts[i]); });
    Register(std::move(c), [texts, config] {
      uint64_t n = 0;
      for (const Text* t : texts)
        n += config(*t);
      benchmark::DoNotOptimize(n);
    });
  }
}

// Scaling inputs: ours only. Sizes run in increasing order; once one parse
// takes longer than a second the larger sizes are left out (a linear parser
// reads 10 MB in well under that) and the report says so.
std::vector<std::unique_ptr<Text>> g_scalingTexts;

void RegisterScaling(Engine* ours, const std::vector<size_t>& sizes, Report& report) {
  if (!HaveDecoder()) return;
  for (size_t shape = 0; shape < ScalingShapes().size(); ++shape) {
    bool tooSlow = false;
    for (size_t bytes : sizes) {
      ScalingProbe probe;
      probe.shape = ScalingShapes()[shape].name;
      probe.bytes = bytes;
      if (tooSlow) {
        probe.skipped = true;
        report.AddProbe(probe);
        continue;
      }
      g_scalingTexts.push_back(std::make_unique<Text>(GenerateScalingInput(shape, bytes)));
      const Text* t = g_scalingTexts.back().get();
      const auto start = std::chrono::steady_clock::now();
      probe.accepted = ours->ParseFree(*t);
      const double seconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      probe.probeNsPerByte = seconds * 1e9 / static_cast<double>(t->data.size());
      if (seconds > 1.0) tooSlow = true;
      const std::string set = "scale/" + t->name;
      CaseInfo c = MakeCase(set, "ours", "parse", {t});
      c.alloc = CountPass(1, [ours, t](size_t) { ours->ParseFree(*t); });
      c.memory = MemoryPass(ours, {t});
      probe.lines = c.lines;
      probe.set = set;
      report.AddProbe(probe);
      Register(std::move(c), [ours, t] { benchmark::DoNotOptimize(ours->ParseFree(*t)); });
    }
  }
}

// Building cases: ours only, each shape at a tenth of its count and at its
// count. One counted run before the timing gives the hook allocations.
std::vector<std::unique_ptr<std::string>> g_buildingInputs;

void RegisterBuilding() {
  if (!HaveEncoder()) return;
  for (size_t shape = 0; shape < BuildingShapes().size(); ++shape) {
    const BuildingShape& b = BuildingShapes()[shape];
    for (size_t count : {b.count / 10, b.count}) {
      g_buildingInputs.push_back(std::make_unique<std::string>(BuildingInput(shape, count)));
      const std::string* input = g_buildingInputs.back().get();
      CaseInfo c;
      c.set = std::string("build/") + b.name;
      c.benchName = c.set + "/" + std::to_string(count);
      c.engine = "ours";
      c.op = "build";
      c.descriptions = 1;
      c.lines = count;
      const HookCounts before = HookSnapshot();
      c.bytes = RunBuilding(shape, count, *input);
      const HookCounts after = HookSnapshot();
      c.alloc.measured = true;
      c.alloc.hookAllocs = static_cast<double>(after.allocs - before.allocs);
      c.alloc.hookBytes = static_cast<double>(after.bytes - before.bytes);
      Register(std::move(c), [shape, count, input] {
        benchmark::DoNotOptimize(RunBuilding(shape, count, *input));
      });
    }
  }
}

class CCollectingReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      CaseInfo* c = Registry::Get().Find(r.run_name.function_name);
      if (!c || r.error_occurred) continue;
      const double toNsSpread = 1e9 / benchmark::GetTimeUnitMultiplier(r.time_unit);
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "min") {
        c->cpuMinNsPerIteration = r.GetAdjustedCPUTime() * toNsSpread;
        continue;
      }
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "max") {
        c->cpuMaxNsPerIteration = r.GetAdjustedCPUTime() * toNsSpread;
        continue;
      }
      const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
      const bool single = r.run_type == Run::RT_Iteration;
      if (!median && !(single && !m_fromMedian[c->benchName])) continue;
      const double toNs = 1e9 / benchmark::GetTimeUnitMultiplier(r.time_unit);
      c->cpuNsPerIteration = r.GetAdjustedCPUTime() * toNs;
      c->realNsPerIteration = r.GetAdjustedRealTime() * toNs;
      c->haveResult = true;
      if (!median) c->cpuMinNsPerIteration = c->cpuMaxNsPerIteration = c->cpuNsPerIteration;
      if (median) m_fromMedian[c->benchName] = true;
    }
    ConsoleReporter::ReportRuns(runs);
  }

private:
  std::map<std::string, bool> m_fromMedian;
};

Options ParseOptions(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("--px-corpus=", 0) == 0) {
      o.corpus = a.substr(12);
    } else if (a == "--px-quick") {
      o.quick = true;
    } else if (a == "--px-no-scaling") {
      o.scaling = false;
    } else if (a == "--px-no-building") {
      o.building = false;
    } else if (a.rfind("--px-table=", 0) == 0) {
      o.tableFile = a.substr(11);
    } else if (a.rfind("--px-drive=", 0) == 0) {
      o.drive = a.substr(11);
    } else if (a.rfind("--px-drive-engine=", 0) == 0) {
      o.driveEngine = a.substr(18);
    } else if (a.rfind("--px-drive-set=", 0) == 0) {
      o.driveSet = a.substr(15);
    } else if (a.rfind("--px-drive-scale=", 0) == 0) {
      o.driveScale = a.substr(17);
    } else if (a == "--px-malloc=retain") {
      o.retainMemory = true;
    } else if (a == "--px-malloc=default") {
      o.retainMemory = false;
    } else if (a.rfind("--px-loops=", 0) == 0) {
      o.loops = std::atoi(a.c_str() + 11);
    } else {
      std::cerr << "px_sdp_bench: unknown option " << a << "\n";
      std::exit(2);
    }
  }
  return o;
}

// glibc hands a freed block above its mmap threshold (128 KB at first) back
// to the kernel at once, and trims the heap's top beyond 128 KB free, so every
// parse of a large input would take fresh pages and pay a first-touch fault
// per 4 KB page (about 3 us on a virtual machine: more than the parse of the
// page's text) unless the parse's memory is few enough, large enough blocks
// for glibc to keep them (see bench/README.md). The benchmark measures with
// glibc's defaults, as a host has them; --px-malloc=retain keeps what the
// process frees instead, as a long-running host that parses large inputs
// could set its allocator up, to show how the parse's own work grows with
// the input.
bool KeepFreedMemory() {
  return mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024) == 1 &&
         mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024) == 1;
}

// The profiling driver: the same work as the benchmark cases, without the
// benchmark library's loops. Only DriveLoop runs the measured work, so a
// profiler can collect it alone (callgrind --toggle-collect='*DriveLoop*').
__attribute__((noinline)) uint64_t DriveLoop(const std::function<uint64_t()>& once, int loops) {
  uint64_t sink = 0;
  for (int i = 0; i < loops; ++i)
    sink += once();
  return sink;
}

int Drive(const Options& opt, Engine* e, const TextSet& set) {
  const bool ours = std::strcmp(e->Name(), "ours") == 0;
  if (ours && !HaveDecoder()) {
    std::cerr << "px_sdp_bench: the library has no decoder\n";
    return 1;
  }
  std::vector<void*> handles;
  std::function<uint64_t()> once;
  if (opt.drive == "parse") {
    once = [e, &set] {
      uint64_t n = 0;
      for (const Text* t : set.texts)
        n += e->ParseFree(*t);
      return n;
    };
  } else if (opt.drive == "read" && e->HasReader()) {
    once = [e, &set] {
      uint64_t h = 0;
      bool accepted = false;
      for (const Text* t : set.texts)
        h += e->ParseRead(*t, &accepted);
      return h;
    };
  } else if (opt.drive == "write" && e->HasWriter()) {
    for (const Text* t : set.texts) {
      if (void* h = e->PrepareWrite(*t)) handles.push_back(h);
    }
    once = [e, &handles] {
      uint64_t n = 0;
      for (void* h : handles)
        n += e->Write(h);
      return n;
    };
  } else {
    std::cerr << "px_sdp_bench: --px-drive takes parse, read or write (engines with a reader or "
                 "writer)\n";
    return 2;
  }
  const size_t items = opt.drive == "write" ? handles.size() : set.texts.size();
  const HookCounts before = HookSnapshot();
  const uint64_t sink = DriveLoop(once, opt.loops);
  const double ops = static_cast<double>(items) * opt.loops;
  uint64_t bytes = 0;
  for (const Text* t : set.texts)
    bytes += t->data.size();
  std::cout << "drove " << e->Name() << " " << opt.drive << " over " << items << " descriptions x "
            << opt.loops << " (" << sink << "), input bytes " << bytes;
  if (ours) {
    std::cout << ": " << static_cast<double>(HookSnapshot().allocs - before.allocs) / ops
              << " hook allocations per description";
  }
  std::cout << "\n";
  for (void* h : handles)
    e->ReleaseWrite(h);
  return 0;
}

} // namespace
} // namespace pxbench

int main(int argc, char** argv) {
  using namespace pxbench;
  // GLib's slice allocator keeps its own free lists; with always-malloc every
  // GStreamer allocation is a malloc call the counters can see. The setting is
  // read once at start-up, hence the restart.
  if (!std::getenv("G_SLICE")) {
    setenv("G_SLICE", "always-malloc", 1);
    execv("/proc/self/exe", argv);
  }
  benchmark::Initialize(&argc, argv);
  const Options opt = ParseOptions(argc, argv);
  const bool retained = opt.retainMemory && KeepFreedMemory();

  const std::vector<Text> corpus = LoadCorpus(opt.corpus);
  if (corpus.empty()) {
    std::cerr << "px_sdp_bench: no .sdp files under " << opt.corpus << "\n";
    return 1;
  }

  std::vector<std::unique_ptr<Engine>> engines;
  engines.push_back(MakeOursEngine());
  for (auto make : {&MakeGstEngine, &MakeOsipEngine, &MakeSofiaEngine}) {
    if (auto e = make()) engines.push_back(std::move(e));
  }
  engines.push_back(MakeFloorEngine());
  Engine* ours = engines.front().get();

  Report report(corpus, engines);
  report.SetAllocatorNote(retained ? "glibc malloc keeping freed memory (mmap threshold 32 MB, "
                                     "trim threshold 1 GB; --px-malloc=retain)"
                                   : "glibc malloc with its default thresholds (--px-malloc=retain "
                                     "to keep freed memory)");
  report.LearnAcceptance();

  // The sets.
  TextSet all{"corpus", "every corpus file", {}};
  TextSet common{"common", "corpus files every peer accepts and writes back, and ours accepts", {}};
  TextSet camera{"camera-small", std::string("small camera description ") + kCameraSmall, {}};
  TextSet browser{"browser-large", std::string("large browser offer ") + kBrowserLarge, {}};
  TextSet codec{"codec", "corpus files with sprop-* or config= parameters that ours accepts", {}};
  for (size_t i = 0; i < corpus.size(); ++i) {
    const Text* t = &corpus[i];
    all.texts.push_back(t);
    if (report.CommonToAll(i)) common.texts.push_back(t);
    if (t->name == kCameraSmall) camera.texts.push_back(t);
    if (t->name == kBrowserLarge) browser.texts.push_back(t);
    const bool hasConfig =
        t->data.find("sprop-") != std::string::npos || t->data.find("config=") != std::string::npos;
    if (hasConfig && report.Accepts("ours", i)) codec.texts.push_back(t);
  }
  TextSet commonWrite{"common-write", "common files that ours writes too", {}};
  for (size_t i = 0; i < corpus.size(); ++i) {
    if (report.CommonToAll(i) && report.Writes("ours", i)) commonWrite.texts.push_back(&corpus[i]);
  }
  if (!opt.drive.empty()) {
    Engine* driven = nullptr;
    for (auto& e : engines) {
      if (opt.driveEngine == e->Name()) driven = e.get();
    }
    if (!driven) {
      std::cerr << "px_sdp_bench: no engine " << opt.driveEngine << "\n";
      return 2;
    }
    if (opt.driveScale.empty()) {
      if (opt.driveSet == "corpus") return Drive(opt, driven, all);
      return Drive(opt, driven, opt.drive == "write" ? commonWrite : common);
    }
    const size_t colon = opt.driveScale.find(':');
    const std::string shape = opt.driveScale.substr(0, colon);
    const size_t bytes =
        colon == std::string::npos ? 100000 : std::stoul(opt.driveScale.substr(colon + 1));
    for (size_t i = 0; i < ScalingShapes().size(); ++i) {
      if (shape != ScalingShapes()[i].name) continue;
      static const Text generated = GenerateScalingInput(i, bytes);
      TextSet one{generated.name, generated.name, {&generated}};
      return Drive(opt, driven, one);
    }
    std::cerr << "px_sdp_bench: no scaling shape " << shape << "\n";
    return 2;
  }
  const std::vector<const TextSet*> parseSets = {&common, &all, &camera, &browser, &codec};
  const std::vector<const TextSet*> writeSets = {&commonWrite, &all, &camera, &browser};

  for (const TextSet* s : parseSets) {
    for (auto& e : engines) {
      if (std::strcmp(e->Name(), "ours") == 0 && !HaveDecoder()) continue;
      RegisterParse(e.get(), *s, std::strcmp(e->Name(), "floor") == 0 ? "lines" : "parse");
      RegisterParseRead(e.get(), *s);
    }
    RegisterOursExtras(*s, s == &codec);
  }
  for (const TextSet* s : writeSets) {
    for (auto& e : engines) {
      if (e->HasWriter()) RegisterWrite(e.get(), *s);
    }
  }
  std::vector<size_t> sizes = {10000, 100000, 1000000, 10000000};
  if (opt.quick) sizes.pop_back();
  if (opt.scaling) RegisterScaling(ours, sizes, report);
  if (opt.building) RegisterBuilding();

  CCollectingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  const std::string table = report.Render(parseSets, writeSets, sizes);
  std::cout << "\n" << table;
  if (!opt.tableFile.empty()) std::ofstream(opt.tableFile) << table;

  for (const Prepared& p : g_prepared)
    p.engine->ReleaseWrite(p.handle);
  benchmark::Shutdown();
  return 0;
}
