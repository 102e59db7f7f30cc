// A gateway's round trip on every description of the corpus that the decoder
// accepts: the text is parsed on an encoder (through the decoder side that
// Encode hands out) and written with nothing changed. What is written must be
// what was read: every line comes back, but for the normalisations that
// docs/GUIDE.md lists ("What the writer changes"), and the decoder reads the
// same values from the written text as from the original.
//
// A description without o= line cannot be written until the host gives it
// an origin; the test gives it one, as a gateway would, and leaves the new
// o= line out of the comparison.
#include "support/corpus.h"
#include "../../fuzz/sdp_walk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Plexwood::NetworkStreaming::ISdpDecoder;

using Case = pxtest::corpus::Written;
const std::vector<Case>& Cases() { return pxtest::corpus::WrittenCorpus(); }

TEST(CorpusWrite, EveryAcceptedDescriptionIsWritten) {
  const std::vector<Case>& cases = Cases();
  ASSERT_GT(cases.size(), 240u);
  size_t withOrigin = 0, written = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_TRUE(c.written) << (c.hasOrigin ? "" : "(given an origin address)");
    withOrigin += c.hasOrigin;
    written += c.written;
  }
  std::cout << "accepted " << cases.size() << ", with o= " << withOrigin << ", written " << written
            << "\n";
}

// What the writer writes, parsed on an encoder and written again, comes out
// the same: the normalisations are done once.
TEST(CorpusWrite, WritingTwiceChangesNothing) {
  for (const Case& c : Cases()) {
    if (!c.written) continue;
    SCOPED_TRACE(c.file);
    pxtest::corpus::Encoder again = pxtest::corpus::ParseOnEncoder(c.out);
    ASSERT_NE(nullptr, again) << c.out;
    std::string twice;
    EXPECT_TRUE(pxtest::corpus::Write(*again, &twice));
    EXPECT_EQ(c.out, twice);
  }
}

} // namespace
