// What each engine accepts and writes back, and the summary table printed
// after the run: per description times, MB/s, allocations, ratios to the
// peers and to the floor, scaling and the targets.
#pragma once

#include "bench_registry.h"
#include "engine.h"

#include <memory>
#include <string>
#include <vector>

namespace pxbench {

struct ScalingProbe {
  std::string shape;
  std::string set; // registered case set name; empty when skipped
  size_t bytes = 0;
  uint64_t lines = 0;
  bool accepted = false;
  bool skipped = false;
  double probeNsPerByte = 0; // one untimed-by-benchmark parse, a fallback figure
};

class Report {
public:
  Report(const std::vector<Text>& corpus, const std::vector<std::unique_ptr<Engine>>& engines);

  // Parses (and, for writers, writes back) every corpus file once per engine.
  void LearnAcceptance();
  bool Accepts(const std::string& engine, size_t text) const;
  bool Writes(const std::string& engine, size_t text) const;
  // Ours accepts it and every peer accepts it and writes it back.
  bool CommonToAll(size_t text) const;

  void AddProbe(const ScalingProbe& p) { m_probes.push_back(p); }
  // How the process's allocator treated freed memory during the run.
  void SetAllocatorNote(const std::string& note) { m_allocatorNote = note; }

  std::string Render(const std::vector<const TextSet*>& parseSets,
                     const std::vector<const TextSet*>& writeSets,
                     const std::vector<size_t>& sizes) const;

private:
  struct Acceptance {
    std::string engine;
    bool peer = false;
    bool writer = false;
    std::vector<bool> accepted;
    std::vector<bool> writes;
    std::vector<std::string> reasons; // per rejected text
  };
  const Acceptance* Find(const std::string& engine) const;

  const std::vector<Text>& m_corpus;
  const std::vector<std::unique_ptr<Engine>>& m_engines;
  std::vector<Acceptance> m_acceptance;
  std::vector<ScalingProbe> m_probes;
  std::string m_allocatorNote;
};

} // namespace pxbench
