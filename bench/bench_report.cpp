/*
 * Learns which corpus files each engine can parse and write back, and turns the benchmark results
 * into the Markdown summary. The two halves meet through main: LearnAcceptance must run first,
 * because the text sets are picked from its answers, and Render comes last, once the reporter has
 * filled the cases in the Registry with times. Acceptance records are indexed by corpus position,
 * so each holds one entry per text in corpus order. Render pairs registry cases by set, engine and
 * operation; a case that was filtered out has no result and leaves its row or figure out. The
 * scaling section also draws on the probes added during registration.
 */
#include "bench_report.h"

#include "building.h"
#include "ours.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <initializer_list>
#include <sstream>

namespace pxbench {
namespace {

// Separates the outside libraries from ours and the floor. The same three names are spelled out in
// Fastest and in the engine lists of Render, so another peer has to be added there too.
bool IsPeer(const std::string& n) { return n == "gst" || n == "osip" || n == "sofia"; }

// The number of decimals is passed through the asterisk in the format. snprintf cuts the text at
// 47 characters, so a huge value loses its tail instead of overrunning the buffer.
std::string Fixed(double v, int decimals) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

// Three significant figures, enough for times that span 0.1 us to seconds.
std::string Sig(double v) {
  // The decimals shrink as the value grows: 123.4 becomes 123, 12.34 becomes 12.3 and 1.234
  // becomes 1.23.
  if (v >= 100) return Fixed(v, 0);
  if (v >= 10) return Fixed(v, 1);
  if (v >= 1) return Fixed(v, 2);
  // Below 1 the decimals stay at three, so 0.1234 gives 0.123 and 0.0123 gives 0.012. Negative
  // values end up here as well.
  return Fixed(v, 3);
}

// One iteration covers the whole set, so 500000 ns over 100 descriptions is 5 us each. The count
// must not be zero; empty sets are never registered as cases.
double UsPerDesc(const CaseInfo& c) {
  return c.cpuNsPerIteration / 1000.0 / static_cast<double>(c.descriptions);
}
// Megabytes are decimal: 1000000 bytes in 2000000 ns is 500 MB/s. For write cases the bytes are
// those written, not those read.
double MBps(const CaseInfo& c) {
  return static_cast<double>(c.bytes) / (c.cpuNsPerIteration / 1e9) / 1e6;
}

// Takes the first processor's entry. If the file cannot be opened or has no such line, the loop
// ends without a match and the result is "unknown".
std::string CpuModel() {
  std::ifstream in("/proc/cpuinfo");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("model name", 0) == 0) {
      const size_t colon = line.find(':');
      // Two past the colon skips the colon itself and the blank after it.
      return colon == std::string::npos ? line : line.substr(colon + 2);
    }
  }
  return "unknown";
}

// The fastest and slowest repetition, in us per description.
std::string Spread(const CaseInfo& c) {
  // One divisor covers both conversions, ns to us and iteration to description: 8000 ns over 2
  // descriptions is 4.00.
  const double n = 1000.0 * static_cast<double>(c.descriptions);
  return Sig(c.cpuMinNsPerIteration / n) + "-" + Sig(c.cpuMaxNsPerIteration / n);
}

// The order of the tests matters: the floor is caught before its operation is looked at, and
// parse_read before the general peer line, since peers have their own wording for it.
std::string OpLabel(const CaseInfo& c) {
  if (c.engine == "floor") return "floor (memchr per line)";
  if (c.op == "parse_read") {
    return (c.engine == "ours" ? "**ours**" : c.engine) +
           (c.engine == "ours" ? std::string(" create+parse+every query+release")
                               : std::string(" parse+read every field+free"));
  }
  // Below this line the engine is ours, so the remaining tests look at the operation alone.
  if (c.engine != "ours") return c.engine + " " + c.op;
  if (c.op == "parse") return "**ours** create+parse+release";
  if (c.op == "parse_reuse") return "ours parse, one decoder reused";
  if (c.op == "parse_codec") return "ours parse + codec config";
  if (c.op == "write") return "**ours** Encode";
  return "ours " + c.op;
}

// Gives the last four cells of a row without the closing bar, which the caller adds. Each path has
// to yield exactly four cells or the row no longer fits the table header.
std::string AllocCells(const CaseInfo& c) {
  std::string s;
  if (!c.alloc.measured) return "| - | - | - | - ";
  s += "| " + Sig(c.alloc.heapCalls) + " | " + Sig(c.alloc.heapBytes) + " | " +
       Sig(c.alloc.peakBytes) + " | ";
  // A negative count marks an engine that does not allocate through the host hooks; registration
  // sets it to -1 for the peers and the floor.
  if (c.alloc.hookAllocs >= 0) {
    s += Sig(c.alloc.hookAllocs) + " / " + Sig(c.alloc.hookBytes) + " B";
    // Heap calls that the hook count does not explain. Both are averages per description, so the
    // small tolerance hides rounding, while one stray call in 100 descriptions (0.01) still shows.
    const double outside = c.alloc.heapCalls - c.alloc.hookAllocs;
    if (outside > 0.001) s += " (" + Sig(outside) + " outside the hooks)";
    s += " ";
  } else {
    s += "- ";
  }
  return s;
}

// Picks the peer with the least CPU time per iteration; a tie stays with the earlier name. Null
// when no peer has a result for this set and operation, which callers must check.
const CaseInfo* Fastest(const Registry& r, const std::string& set, const std::string& op) {
  const CaseInfo* best = nullptr;
  for (const char* peer : {"gst", "osip", "sofia"}) {
    const CaseInfo* c = r.Result(set, peer, op);
    if (c && (!best || c->cpuNsPerIteration < best->cpuNsPerIteration)) best = c;
  }
  return best;
}

// The head of a scaling table: a shape column, one per input size, the
// columns named in after, and the rule below them.
void ScalingHead(std::ostream& o, const std::vector<size_t>& sizes,
                 std::initializer_list<const char*> after) {
  o << "| shape |";
  // Sizes are shown in decimal units by whole division: 10000 becomes 10 KB and 1000000 becomes 1
  // MB.
  for (size_t b : sizes)
    o << " "
      << (b >= 1000000 ? std::to_string(b / 1000000) + " MB" : std::to_string(b / 1000) + " KB")
      << " |";
  for (const char* name : after)
    o << " " << name << " |";
  o << "\n|---|";
  // The shape column's rule is already written, so this adds one per size and one per extra
  // column. Rows under this head need the same number of cells.
  for (size_t i = 0; i < sizes.size() + after.size(); ++i)
    o << "---|";
  o << "\n";
}

} // namespace

Report::Report(const std::vector<Text>& corpus, const std::vector<std::unique_ptr<Engine>>& engines)
    : m_corpus(corpus), m_engines(engines) {}

// Runs each engine over the whole corpus, unmeasured, and stores one record per engine. Must come
// before Accepts, Writes or CommonToAll are asked, as they answer from these records only.
void Report::LearnAcceptance() {
  for (const auto& e : m_engines) {
    Acceptance a;
    a.engine = e->Name();
    // The floor is a lower bound for time, not a parser to compare verdicts with. Having no
    // record, it makes Accepts and Writes answer false.
    if (a.engine == "floor") continue;
    // Without a decoder there is no verdict to record for ours, and CommonToAll then goes by the
    // peers alone.
    if (a.engine == "ours" && !HaveDecoder()) continue;
    a.peer = IsPeer(a.engine);
    a.writer = e->HasWriter();
    for (const Text& t : m_corpus) {
      const bool ok = e->ParseFree(t);
      a.accepted.push_back(ok);
      // An accepted text gets an empty reason so that the reasons stay in step with the corpus
      // index.
      a.reasons.push_back(ok ? std::string() : e->RejectReason(t));
      bool w = false;
      // Writing is tried only on a text the engine has parsed. It counts as written when a handle
      // was prepared and Write returned more than zero bytes; the handle is released either way.
      if (ok && a.writer) {
        if (void* h = e->PrepareWrite(t)) {
          w = e->Write(h) > 0;
          e->ReleaseWrite(h);
        }
      }
      // Pushed for every text, also when there is no writer, because Writes and Render index this
      // vector by corpus position.
      a.writes.push_back(w);
    }
    m_acceptance.push_back(std::move(a));
  }
}

// Null for an engine without a record. The pointer leads into m_acceptance, so it must not be kept
// across another LearnAcceptance, which may move the elements.
const Report::Acceptance* Report::Find(const std::string& engine) const {
  for (const Acceptance& a : m_acceptance) {
    if (a.engine == engine) return &a;
  }
  return nullptr;
}

// The text is a corpus index and is not range-checked. An engine without a record accepts nothing.
bool Report::Accepts(const std::string& engine, size_t text) const {
  const Acceptance* a = Find(engine);
  return a ? a->accepted[text] : false;
}

// True implies that the engine also accepted the text, since only accepted texts were tried.
bool Report::Writes(const std::string& engine, size_t text) const {
  const Acceptance* a = Find(engine);
  return a ? a->writes[text] : false;
}

// Peers must both accept the text and write it back, while ours need only accept it; main narrows
// the set further for the write comparison. A peer that is not in this run has no record and
// excludes nothing.
bool Report::CommonToAll(size_t text) const {
  // The decoder test keeps the common set from coming out empty when ours has no record, since
  // Accepts would then be false for each text.
  if (HaveDecoder() && !Accepts("ours", text)) return false;
  for (const Acceptance& a : m_acceptance) {
    if (a.peer && !(a.accepted[text] && a.writes[text])) return false;
  }
  return true;
}

// Must run after the benchmarks, or the result lookups find nothing. The sizes have to be the list
// given to RegisterScaling, in the same order: they make the column heads, while the probes make
// the cells under them.
std::string Report::Render(const std::vector<const TextSet*>& parseSets,
                           const std::vector<const TextSet*>& writeSets,
                           const std::vector<size_t>& sizes) const {
  const Registry& reg = Registry::Get();
  std::ostringstream o;
  char date[32];
  const std::time_t now = std::time(nullptr);
  std::strftime(date, sizeof date, "%Y-%m-%d %H:%M", std::localtime(&now));
  o << "## px_parser_sdp benchmark summary\n\n";
  o << "Machine: " << CpuModel() << ", nproc " << sysconf(_SC_NPROCESSORS_ONLN) << ", " << date
    << ". Library " << LibraryVersion() << ". Times are CPU time, median of the "
    << "repetitions; us/desc is per description of the set.";
  if (!m_allocatorNote.empty()) o << " Allocator: " << m_allocatorNote << ".";
  o << "\n\n";

  // Acceptance.
  o << "### What each engine accepts (" << m_corpus.size() << " corpus files)\n\n";
  o << "| engine | accepts | rejects | writes back |\n|---|---|---|---|\n";
  for (const Acceptance& a : m_acceptance) {
    const size_t acc = static_cast<size_t>(std::count(a.accepted.begin(), a.accepted.end(), true));
    const size_t wr = static_cast<size_t>(std::count(a.writes.begin(), a.writes.end(), true));
    // Rejects follow by subtraction because each record has one verdict per corpus file. A dash
    // tells an engine without a writer from one that wrote back none, which shows 0.
    o << "| " << a.engine << " | " << acc << " | " << m_corpus.size() - acc << " | "
      << (a.writer ? std::to_string(wr) : std::string("-")) << " |\n";
  }
  o << "\n";
  for (const Acceptance& a : m_acceptance) {
    std::vector<std::string> rej;
    for (size_t i = 0; i < m_corpus.size(); ++i) {
      if (!a.accepted[i]) rej.push_back(m_corpus[i].name + " (" + a.reasons[i] + ")");
    }
    if (rej.empty()) continue;
    o << "- " << a.engine << " rejects " << rej.size() << ": ";
    for (size_t i = 0; i < rej.size(); ++i)
      o << (i ? "; " : "") << rej[i];
    o << "\n";
  }
  // Lists only files that were parsed but not written; rejected files are already named above and
  // would otherwise appear twice.
  for (const Acceptance& a : m_acceptance) {
    if (!a.writer) continue;
    std::vector<std::string> nw;
    for (size_t i = 0; i < m_corpus.size(); ++i) {
      if (a.accepted[i] && !a.writes[i]) nw.push_back(m_corpus[i].name);
    }
    if (nw.empty()) continue;
    o << "- " << a.engine << " accepts but does not write back " << nw.size() << ": ";
    for (size_t i = 0; i < nw.size(); ++i)
      o << (i ? ", " : "") << nw[i];
    o << "\n";
  }
  o << "\n";

  // Nine columns: each row writes the first five itself and AllocCells supplies the other four.
  // Changing one side means changing the other.
  const char* header = "| case | us/desc | spread | MB/s | time / ours | heap calls | heap bytes | "
                       "peak bytes | ours via hooks: allocs / bytes |\n"
                       "|---|---|---|---|---|---|---|---|---|\n";
  // The whole job: parse, read every value, free.
  for (const TextSet* s : parseSets) {
    const CaseInfo* base = reg.Result(s->name, "ours", "parse_read");
    // Rows are collected apart so that the heading can be dropped when there is nothing to
    // compare.
    std::ostringstream rows;
    for (const char* eng : {"ours", "gst", "osip", "sofia", "floor"}) {
      // The floor has no reader and is registered under "lines"; strcmp is non-zero for the other
      // engines, which picks their parse_read case.
      const CaseInfo* c =
          reg.Result(s->name, eng, std::strcmp(eng, "floor") ? "parse_read" : "lines");
      if (!c) continue;
      // The ratio column is this engine's time over ours, so ours shows 1.00 and a peer at 500 ns
      // against 200 ns shows 2.50.
      rows << "| " << OpLabel(*c) << " | " << Sig(UsPerDesc(*c)) << " | " << Spread(*c) << " | "
           << Sig(MBps(*c)) << " | "
           << (base ? Fixed(c->cpuNsPerIteration / base->cpuNsPerIteration, 2) : std::string("-"))
           << " " << AllocCells(*c) << "|\n";
    }
    // This table is dropped without a result for ours, while the parse and write tables below
    // still print and put a dash in the ratio column.
    if (!base) continue;
    o << "### The host's whole job: " << s->what << " (" << s->texts.size() << " descriptions, "
      << s->Bytes() << " bytes)\n\n"
      << header << rows.str();
    const CaseInfo* fast = Fastest(reg, s->name, "parse_read");
    if (fast) {
      o << "\nSpeed-up of ours over the fastest peer (" << fast->engine << " "
        << Sig(UsPerDesc(*fast)) << " us): **"
        << Fixed(fast->cpuNsPerIteration / base->cpuNsPerIteration, 2) << "x**.\n";
    }
    o << "\n";
  }

  // Parse tables.
  for (const TextSet* s : parseSets) {
    const CaseInfo* base = reg.Result(s->name, "ours", "parse");
    bool any = false;
    std::ostringstream rows;
    for (const char* eng : {"ours", "gst", "osip", "sofia", "floor"}) {
      // Many pairs of engine and operation have no case: the reuse and codec variants exist for
      // ours alone, and "lines" for the floor alone. The null check skips them.
      for (const char* op : {"parse", "parse_reuse", "parse_codec", "lines"}) {
        const CaseInfo* c = reg.Result(s->name, eng, op);
        if (!c) continue;
        any = true;
        rows << "| " << OpLabel(*c) << " | " << Sig(UsPerDesc(*c)) << " | " << Spread(*c) << " | "
             << Sig(MBps(*c)) << " | "
             << (base ? Fixed(c->cpuNsPerIteration / base->cpuNsPerIteration, 2) : std::string("-"))
             << " " << AllocCells(*c) << "|\n";
      }
    }
    if (!any) continue;
    o << "### Parse: " << s->what << " (" << s->texts.size() << " descriptions, " << s->Bytes()
      << " bytes)\n\n"
      << header << rows.str();
    const CaseInfo* fast = Fastest(reg, s->name, "parse");
    const CaseInfo* floor = reg.Result(s->name, "floor", "lines");
    if (base && fast) {
      o << "\nSpeed-up of ours over the fastest peer (" << fast->engine << " "
        << Sig(UsPerDesc(*fast)) << " us): **"
        << Fixed(fast->cpuNsPerIteration / base->cpuNsPerIteration, 2) << "x**";
      if (floor) {
        // Here ours is the numerator, the reverse of the speed-up: 4 us against a floor of 0.5 us
        // reads as 8.0x.
        o << "; ours takes **" << Fixed(base->cpuNsPerIteration / floor->cpuNsPerIteration, 1)
          << "x** the floor's time";
      }
      o << ".\n";
    }
    o << "\n";
  }

  // Write tables.
  for (const TextSet* s : writeSets) {
    const CaseInfo* base = reg.Result(s->name, "ours", "write");
    bool any = false;
    std::ostringstream rows;
    for (const char* eng : {"ours", "gst", "osip", "sofia"}) {
      const CaseInfo* c = reg.Result(s->name, eng, "write");
      if (!c) continue;
      any = true;
      // Engines may write different numbers of texts, so times are compared per description. If
      // ours writes 200 texts in 400 us and a peer 100 in 300 us, that is 2 us against 3 us and a
      // ratio of 1.50; whole iterations would give 0.75.
      rows << "| " << OpLabel(*c) << " (" << c->descriptions << ") | " << Sig(UsPerDesc(*c))
           << " | " << Spread(*c) << " | " << Sig(MBps(*c)) << " | "
           << (base ? Fixed(UsPerDesc(*c) / UsPerDesc(*base), 2) : std::string("-")) << " "
           << AllocCells(*c) << "|\n";
    }
    if (!any) continue;
    o << "### Write: " << s->what << " (" << s->texts.size()
      << " descriptions in the set; each engine writes those it parsed and can write, count in "
         "brackets; MB/s of text written)\n\n"
      << header << rows.str();
    const CaseInfo* fast = Fastest(reg, s->name, "write");
    if (base && fast) {
      o << "\nSpeed-up of ours over the fastest peer writer (" << fast->engine << " "
        << Sig(UsPerDesc(*fast)) << " us): **" << Fixed(UsPerDesc(*fast) / UsPerDesc(*base), 2)
        << "x**.\n";
    }
    o << "\n";
  }

  // Memory.
  {
    std::ostringstream rows;
    for (const TextSet* s : parseSets) {
      for (const char* eng : {"ours", "gst", "osip", "sofia"}) {
        const CaseInfo* c = reg.Result(s->name, eng, "parse");
        // Memory is taken only with the plain parse case, and stays unmeasured for an engine that
        // accepted no text of the set.
        if (!c || !c->memory.measured) continue;
        const MemoryStats& m = c->memory;
        rows << "| " << s->name << " | " << eng << " | " << m.descriptions << " | "
             << Fixed(m.heldPerByte, 2) << " | " << Fixed(m.peakPerByte, 2) << " | "
             << Sig(m.heldPerDescription) << " | " << Fixed(m.worstPerByte, 2) << " | "
             << m.overBound << " |\n";
      }
    }
    if (!rows.str().empty()) {
      o << "### Memory: heap held after a parse and its peak during it, per byte of text\n\n"
        << "Over the descriptions each engine accepts (the parsed object kept until the count "
           "is taken; usable sizes of the blocks). Worst: the largest (held or peak - 1 KB) / "
           "text of one description; over: descriptions that hold or peak above 3 x text + "
           "1 KB.\n\n"
        << "| set | engine | accepted | held B/B | peak B/B | held per desc | worst | over |\n"
        << "|---|---|---|---|---|---|---|---|\n"
        << rows.str() << "\n";
    }
  }

  // Scaling.
  double worstRatio = 0;
  // Outlives the scaling section because the targets use it; an empty name there means that no
  // shape was timed.
  std::string worstShape;
  if (!m_probes.empty()) {
    o << "### Scaling: ours create+parse+release of generated inputs, ns per byte\n\n";
    ScalingHead(o, sizes, {"slowest / 10 KB", "allocs per line / per KB (largest)", "accepted"});
    // Keeps the shapes in the order in which they were registered, each once.
    std::vector<std::string> shapes;
    for (const ScalingProbe& p : m_probes) {
      if (std::find(shapes.begin(), shapes.end(), p.shape) == shapes.end())
        shapes.push_back(p.shape);
    }
    for (const std::string& shape : shapes) {
      o << "| " << shape << " |";
      double first = 0, slowest = 0;
      // Overwritten at each size that has a result, so the last and therefore largest one is
      // shown. A negative value means that none was measured.
      double allocsPerLine = -1, allocsPerKB = -1;
      bool accepted = true, skipped = false;
      for (const ScalingProbe& p : m_probes) {
        if (p.shape != shape) continue;
        if (p.skipped) {
          // A skipped size still writes its cell, which keeps the later columns and the summary
          // cells under their heads.
          o << " skipped |";
          skipped = true;
          continue;
        }
        const CaseInfo* c = reg.Result(p.set, "ours", "parse");
        // When the case has no benchmark result, the single wall-clock parse timed at registration
        // stands in and the cell is marked as a probe.
        double nsPerByte = p.probeNsPerByte;
        std::string mark = " (probe)";
        if (c) {
          nsPerByte = c->cpuNsPerIteration / static_cast<double>(c->bytes);
          mark.clear();
          if (c->alloc.measured && c->lines) {
            // With 500 allocations over 1000 lines and 20000 bytes this gives 0.5 per line and 25
            // per KB. The test on lines above guards the first division.
            allocsPerLine = c->alloc.hookAllocs / static_cast<double>(c->lines);
            allocsPerKB = c->alloc.hookAllocs * 1000.0 / static_cast<double>(c->bytes);
          }
        }
        accepted = accepted && p.accepted;
        o << " " << Fixed(nsPerByte, 2) << mark << " |";
        // Probes come in increasing size, so the first non-zero figure belongs to the smallest
        // input and is the base of the ratio.
        if (first == 0) first = nsPerByte;
        if (nsPerByte > slowest) slowest = nsPerByte;
      }
      // The slowest size against 10 KB: flat means every size, not only the
      // largest.
      const double ratio = first > 0 ? slowest / first : 0;
      // At 2.0, 2.2, 3.0 and 2.5 ns per byte the ratio is 1.50, where the largest size alone would
      // show 1.25. The worst shape is kept for the targets, the earlier one on a tie.
      if (ratio > worstRatio) {
        worstRatio = ratio;
        worstShape = shape;
      }
      o << " " << Fixed(ratio, 2) << "x"
        << (skipped ? " (larger sizes skipped: one parse took over 1 s)" : "") << " | "
        << (allocsPerLine >= 0 ? Sig(allocsPerLine) + " / " + Sig(allocsPerKB) : std::string("-"))
        << " | " << (accepted ? "yes" : "**no**") << " |\n";
    }
    o << "\n";

    o << "### Scaling: ours, heap held after the parse / peak during it, per byte of text\n\n";
    ScalingHead(o, sizes, {});
    for (const std::string& shape : shapes) {
      o << "| " << shape << " |";
      for (const ScalingProbe& p : m_probes) {
        if (p.shape != shape) continue;
        // Heap figures are reached through the benchmark result, so a filtered-out case shows a
        // dash here even where the time table could fall back on its probe.
        const CaseInfo* c = p.skipped ? nullptr : reg.Result(p.set, "ours", "parse");
        if (!c || !c->memory.measured) {
          o << " - |";
          continue;
        }
        o << " " << Fixed(c->memory.heldPerByte, 2) << " / " << Fixed(c->memory.peakPerByte, 2)
          << " |";
      }
      o << "\n";
    }
    o << "\n";
  }

  // Building.
  {
    std::ostringstream rows;
    for (size_t shape = 0; shape < BuildingShapes().size(); ++shape) {
      const BuildingShape& b = BuildingShapes()[shape];
      const std::string set = std::string("build/") + b.name;
      std::vector<const CaseInfo*> sized;
      // Registry order is registration order, which puts the tenth of the count before the whole
      // count; the ratio at the end of the row depends on that.
      for (const CaseInfo& c : reg.Cases()) {
        if (c.set == set && c.op == "build" && c.haveResult) sized.push_back(&c);
      }
      if (sized.empty()) continue;
      rows << "| " << b.name << " (" << b.what << ") |";
      double first = 0, last = 0;
      for (const CaseInfo* c : sized) {
        // For building cases the lines field holds the element count, so this is the time per
        // element.
        const double nsPerCall = c->cpuNsPerIteration / static_cast<double>(c->lines);
        // The hook figures of a building case are totals for one run, not averages, hence the
        // division by the count. Zero bytes means that RunBuilding returned 0, shown as a failed
        // Encode.
        rows << " " << c->lines << ": " << Sig(c->cpuNsPerIteration / 1e6) << " ms, "
             << Sig(nsPerCall) << " ns each, " << Sig(c->alloc.hookAllocs / c->lines)
             << " allocs each" << (c->bytes ? "" : " (**Encode failed**)") << " |";
        if (first == 0) first = nsPerCall;
        last = nsPerCall;
      }
      // Near 1.00 means that the cost per element does not depend on the count; 50 ns at a tenth
      // and 100 ns at the whole gives 2.00x.
      rows << " " << (first > 0 ? Fixed(last / first, 2) + "x" : std::string("-")) << " |\n";
    }
    if (!rows.str().empty()) {
      o << "### Building: ours, from a new encoder to its release, Encode included\n\n"
        << "| shape | a tenth | whole | per call: whole / a tenth |\n|---|---|---|---|\n"
        << rows.str() << "\n";
    }
  }

  // Targets.
  o << "### Targets\n\n| target | reference (issue) | measured here | met |\n|---|---|---|---|\n";
  // The reference column is fixed text, and only the measured and met columns are worked out here.
  // A set without a result for ours or for any peer gets no row.
  for (const char* set : {"common", "corpus"}) {
    const CaseInfo* base = reg.Result(set, "ours", "parse_read");
    const CaseInfo* fast = Fastest(reg, set, "parse_read");
    if (!base || !fast) continue;
    // The verdict uses the unrounded ratio, so 2.996 prints as 3.00x and still counts as not met.
    const double r = fast->cpuNsPerIteration / base->cpuNsPerIteration;
    o << "| whole job (parse, read every value, free) >= 3x faster than the fastest peer, " << set
      << " set | ours 3.3 us, gst 5.4 us (common) | ours " << Sig(UsPerDesc(*base)) << " us, "
      << fast->engine << " " << Sig(UsPerDesc(*fast)) << " us: " << Fixed(r, 2) << "x | "
      << (r >= 3 ? "yes" : "**no**") << " |\n";
  }
  {
    const CaseInfo* base = reg.Result("common", "ours", "parse");
    const CaseInfo* fast = Fastest(reg, "common", "parse");
    const CaseInfo* floor = reg.Result("common", "floor", "lines");
    std::string peers;
    for (const char* p : {"gst", "osip", "sofia"}) {
      if (const CaseInfo* c = reg.Result("common", p, "parse")) {
        peers += std::string(peers.empty() ? "" : ", ") + p + " " + Sig(UsPerDesc(*c)) + " us";
      }
    }
    if (base && fast) {
      const double r = fast->cpuNsPerIteration / base->cpuNsPerIteration;
      o << "| parse >= 3x faster than the fastest peer | gst 9.8, osip 9.8, sofia 11.7 us/desc"
        << " | ours " << Sig(UsPerDesc(*base)) << " us (" << peers << "): " << Fixed(r, 2) << "x | "
        << (r >= 3 ? "yes" : "**no**") << " |\n";
    } else {
      o << "| parse >= 3x faster than the fastest peer | gst 9.8, osip 9.8, sofia 11.7 us/desc | "
           "not measured (decoder missing or case filtered out) | - |\n";
    }
    if (base && floor) {
      const double r = base->cpuNsPerIteration / floor->cpuNsPerIteration;
      o << "| parse <= 10x the memchr floor | floor 0.33 us/desc | floor " << Sig(UsPerDesc(*floor))
        << " us: " << Fixed(r, 1) << "x | " << (r <= 10 ? "yes" : "**no**") << " |\n";
    }
    // Texts in this set are written by ours and by each peer in the run, so the engines do the
    // same work per iteration.
    const CaseInfo* wbase = reg.Result("common-write", "ours", "write");
    const CaseInfo* wfast = Fastest(reg, "common-write", "write");
    if (wbase && wfast) {
      const double r = UsPerDesc(*wfast) / UsPerDesc(*wbase);
      o << "| write >= 3x faster than the fastest peer writer | osip 5.1, sofia 7.9, gst 18.7 us"
        << " | ours " << Sig(UsPerDesc(*wbase)) << " us, " << wfast->engine << " "
        << Sig(UsPerDesc(*wfast)) << " us: " << Fixed(r, 2) << "x | " << (r >= 3 ? "yes" : "**no**")
        << " |\n";
    } else {
      o << "| write >= 3x faster than the fastest peer writer | osip 5.1, sofia 7.9, gst 18.7 us | "
           "not measured (encoder missing or case filtered out) | - |\n";
    }
    if (base) {
      std::string peerCalls;
      for (const char* p : {"gst", "osip", "sofia"}) {
        if (const CaseInfo* c = reg.Result("common", p, "parse")) {
          peerCalls +=
              std::string(peerCalls.empty() ? "" : ", ") + p + " " + Sig(c->alloc.heapCalls);
        }
      }
      // Same difference and tolerance as in AllocCells. Counts can show where the allocations went
      // but not whether the model needs them, so the cell points to the notes for that.
      const double outside = base->alloc.heapCalls - base->alloc.hookAllocs;
      o << "| allocations: only what the model prescribes, all through the hooks | peers 28 "
           "(sofia) "
           "to 107 (osip) heap calls per parse | ours "
        << Sig(base->alloc.hookAllocs) << " allocs/desc via hooks, " << Sig(outside)
        << " outside (peers: " << peerCalls << ") | "
        << (outside < 0.001 ? "all via hooks; whether each is prescribed: see the profile notes "
                              "in bench/README.md"
                            : "**no**: allocations outside the hooks")
        << " |\n";
    }
    if (!worstShape.empty()) {
      o << "| scaling flat: time per byte 10 KB to 10 MB within 1.5x (" << m_allocatorNote
        << ") | 4.8-5.8x with glibc's defaults | worst " << worstShape << " "
        << Fixed(worstRatio, 2) << "x | " << (worstRatio <= 1.5 ? "yes" : "**no**") << " |\n";
    }
    // Memory: every corpus file and every scaling size within 3 x text + 1 KB.
    const CaseInfo* mem = reg.Result("corpus", "ours", "parse");
    if (mem && mem->memory.measured) {
      // Starts with the corpus files over the limit; the loop adds the scaling inputs, each of
      // which is a single text and so adds 0 or 1.
      uint64_t over = mem->memory.overBound;
      uint64_t probes = 0;
      double worst = mem->memory.worstPerByte;
      for (const ScalingProbe& p : m_probes) {
        const CaseInfo* c = p.skipped ? nullptr : reg.Result(p.set, "ours", "parse");
        if (!c || !c->memory.measured) continue;
        // Counts only inputs with a memory figure, so that the total printed after "of" matches
        // what was checked.
        ++probes;
        over += c->memory.overBound;
        if (c->memory.worstPerByte > worst) worst = c->memory.worstPerByte;
      }
      // The held and peak averages cover the corpus only, while the over count and the worst
      // figure include the scaling inputs. A worst above 3 means over the limit: a 2000-byte text
      // may use 7024 bytes, and (7024 - 1024) / 2000 is exactly 3.
      o << "| memory: held and peak heap of a parse <= 3 x text + 1 KB, every corpus file and "
           "scaling size | 13.4 KB per KB of text (corpus), peak 6.7x (a= lines) and 17x "
           "(sections) at 10 MB | "
        << Fixed(mem->memory.heldPerByte, 2) << " B/B held on the corpus, peak "
        << Fixed(mem->memory.peakPerByte, 2) << "; " << over << " of "
        << mem->memory.descriptions + probes << " over, worst " << Fixed(worst, 2) << "x | "
        << (over == 0 ? "yes" : "**no**") << " |\n";
    }
  }
  o << "\n";
  return o.str();
}

} // namespace pxbench
