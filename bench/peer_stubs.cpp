// Factories of the peers whose development packages were not found: they
// answer null and the run goes on without them.
#include "engine.h"

namespace pxbench {
#ifdef PX_BENCH_NO_GST
std::unique_ptr<Engine> MakeGstEngine() { return nullptr; }
#endif
#ifdef PX_BENCH_NO_OSIP
std::unique_ptr<Engine> MakeOsipEngine() { return nullptr; }
#endif
#ifdef PX_BENCH_NO_SOFIA
std::unique_ptr<Engine> MakeSofiaEngine() { return nullptr; }
#endif
} // namespace pxbench
