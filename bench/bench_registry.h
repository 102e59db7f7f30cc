// What every registered benchmark measures, kept beside Google Benchmark's
// own results so that the summary table can speak per description: the set
// it runs over, the engine and the operation, the work of one iteration, and
// the allocation counts of one counted pass run before the timing.
#pragma once

#include "engine.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace pxbench {

// A named group of descriptions.
struct TextSet {
  std::string name;
  std::string what;
  std::vector<const Text*> texts;
  uint64_t Bytes() const {
    uint64_t n = 0;
    for (const Text* t : texts)
      n += t->data.size();
    return n;
  }
};

struct AllocStats {
  bool measured = false;
  double heapCalls = 0;   // malloc-family calls per description (or per write)
  double heapBytes = 0;   // bytes those calls asked for
  double peakBytes = 0;   // highest extra usable bytes held during one description
  double hookAllocs = -1; // our library only: allocations through the host's hooks
  double hookBytes = -1;
};

// The heap of one parse against its text, over the descriptions an engine
// accepts: what is held once the parse returned (the parsed object kept), and
// the peak during the parse, each as bytes per byte of text (sums over the
// set), and how many descriptions hold or peak above three times their text
// plus 1 KB.
struct MemoryStats {
  bool measured = false;
  uint64_t descriptions = 0; // accepted ones, which the figures cover
  double heldPerByte = 0;
  double peakPerByte = 0;
  double heldPerDescription = 0;
  double worstPerByte = 0; // the largest of (held or peak - 1 KB) / text over the set
  uint64_t overBound = 0;
};

struct CaseInfo {
  std::string benchName;     // the name registered with Google Benchmark
  std::string set;           // TextSet name, or "scale/<shape>/<size>"
  std::string engine;        // ours, gst, osip, sofia, floor
  std::string op;            // parse, parse_reuse, parse_read, parse_codec, write, lines
  uint64_t descriptions = 0; // descriptions handled per iteration
  uint64_t bytes = 0;        // bytes read (or written) per iteration
  uint64_t lines = 0;        // text lines per iteration (scaling cases)
  AllocStats alloc;
  MemoryStats memory;
  // filled from the results (medians when repeated)
  bool haveResult = false;
  double cpuNsPerIteration = 0;
  double realNsPerIteration = 0;
  // the fastest and slowest repetition (the median's own figure when not repeated)
  double cpuMinNsPerIteration = 0;
  double cpuMaxNsPerIteration = 0;
};

class Registry {
public:
  static Registry& Get();
  size_t Add(CaseInfo info) {
    m_cases.push_back(std::move(info));
    m_byName[m_cases.back().benchName] = m_cases.size() - 1;
    return m_cases.size() - 1;
  }
  CaseInfo& At(size_t i) { return m_cases[i]; }
  CaseInfo* Find(const std::string& benchName) {
    auto it = m_byName.find(benchName);
    return it == m_byName.end() ? nullptr : &m_cases[it->second];
  }
  // The case of set, engine and op; null when it was not registered or has no result.
  const CaseInfo* Result(const std::string& set, const std::string& engine,
                         const std::string& op) const {
    for (const CaseInfo& c : m_cases) {
      if (c.set == set && c.engine == engine && c.op == op && c.haveResult) return &c;
    }
    return nullptr;
  }
  const std::vector<CaseInfo>& Cases() const { return m_cases; }

private:
  std::vector<CaseInfo> m_cases;
  std::map<std::string, size_t> m_byName;
};

} // namespace pxbench
