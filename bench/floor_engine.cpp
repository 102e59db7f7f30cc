// The floor: the least work any parser must do, finding every line end with
// memchr. It accepts everything and allocates nothing.
#include "engine.h"

#include <cstring>

namespace pxbench {
namespace {

class CFloorEngine : public Engine {
public:
  const char* Name() const override { return "floor"; }
  bool ParseFree(const Text& text) override {
    const char* p = text.data.data();
    const char* end = p + text.data.size();
    size_t lines = 0;
    while (p < end) {
      const void* nl = std::memchr(p, '\n', static_cast<size_t>(end - p));
      ++lines;
      if (!nl) break;
      p = static_cast<const char*>(nl) + 1;
    }
    m_lines += lines;
    return true;
  }
  std::string RejectReason(const Text&) override { return {}; }

private:
  size_t m_lines = 0; // keeps the loop from being optimised away
};

} // namespace

std::unique_ptr<Engine> MakeFloorEngine() { return std::make_unique<CFloorEngine>(); }

} // namespace pxbench
