// The int32 result codes of the parsers, named once. The interfaces stay
// plain int32_t; the code reads the names.
#pragma once

#include <cstdint>

namespace px {

enum SdpResult : int32_t {
  kSdpOk = 1,             // parsed
  kSdpMalformed = 0,      // line has no value / is malformed
  kSdpMissingInput = -1,  // empty cursor, or a sub-object could not be created
  kSdpOutOfMemory = -2,   // an allocation hook returned null
  kSdpNothingParsed = -3, // no known line at all
  kSdpSkipped = 2,        // a faulty line that a tolerant parse passes over
};

// Results of the queries with several outputs.
enum SdpQueryResult : int32_t {
  kSdpQueryOk = 0,
  kSdpQueryMissing = -1,
};

} // namespace px
