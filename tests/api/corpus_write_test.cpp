// A gateway's round trip on every description of the corpus (and of the
// fresh fixtures) that the decoder accepts: the text is parsed on an encoder (through the decoder
// side that Encode hands out) and written with nothing changed. What is written must be what was
// read: every line comes back, but for the normalisations that docs/GUIDE.md lists ("What the
// writer changes"), and the decoder reads the same values from the written text as from the
// original.
//
// A description without o= line cannot be written until the host gives it
// an origin; the test gives it one, as a gateway would, and leaves the new
// o= line out of the comparison.
#include "support/corpus.h"
#include "../../fuzz/sdp_walk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Plexwood::NetworkStreaming::ISdpDecoder;

using Case = pxtest::corpus::Written;
// The corpus of real descriptions and the fresh ones written from the RFCs
// and real peers' documented forms.
const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = [] {
    std::vector<Case> all = pxtest::corpus::WrittenCorpus("corpus");
    const std::vector<Case>& fresh = pxtest::corpus::WrittenCorpus("fresh");
    all.insert(all.end(), fresh.begin(), fresh.end());
    return all;
  }();
  return cases;
}

// "7d" and the like in seconds; other words as they are.
std::string InSeconds(const std::string& word) {
  if (word.size() < 2) return word;
  const char unit = word.back();
  const long long scale = unit == 'd'   ? 86400
                          : unit == 'h' ? 3600
                          : unit == 'm' ? 60
                          : unit == 's' ? 1
                                        : 0;
  if (scale == 0) return word;
  size_t i = word[0] == '-' ? 1 : 0;
  if (i + 1 >= word.size()) return word;
  for (size_t k = i; k + 1 < word.size(); ++k) {
    if (!std::isdigit(static_cast<unsigned char>(word[k]))) return word;
  }
  // Saturated, as the decoder reads a time too large for its 64 bits.
  const long long value = std::strtoll(word.substr(0, word.size() - 1).c_str(), nullptr, 10);
  if (value > LLONG_MAX / scale) return std::to_string(LLONG_MAX);
  if (value < LLONG_MIN / scale) return std::to_string(LLONG_MIN);
  return std::to_string(value * scale);
}

std::vector<std::string> Fields(const std::string& text) {
  std::vector<std::string> fields;
  std::istringstream words(text);
  std::string word;
  while (words >> word)
    fields.push_back(word);
  return fields;
}

// An fmtp line with its parameters separated by single semicolons, none at
// the end: "a=fmtp:97 mode=20; ptime=30;" and "a=fmtp:97 mode=20 ptime=30"
// as "a=fmtp:97 mode=20;ptime=30". A parameter list without any "=" (a list
// of numbers) is one parameter and stays as it is.
std::string FmtpParameters(const std::string& line) {
  const size_t space = line.find_first_of(" \t");
  if (space == std::string::npos) return line;
  std::string out = line.substr(0, space) + " ";
  std::string rest = line.substr(space + 1);
  bool first = true;
  size_t at = 0;
  while (at <= rest.size()) {
    size_t end = rest.find(';', at);
    if (end == std::string::npos) end = rest.size();
    const std::string chunk = rest.substr(at, end - at);
    const std::vector<std::string> pieces = Fields(chunk);
    if (!pieces.empty()) {
      if (chunk.find('=') == std::string::npos) {
        std::string whole = pieces[0];
        for (size_t i = 1; i < pieces.size(); ++i)
          whole += " " + pieces[i];
        out += (first ? "" : ";") + whole;
        first = false;
      } else {
        for (const std::string& piece : pieces) {
          out += (first ? "" : ";") + piece;
          first = false;
        }
      }
    }
    at = end + 1;
  }
  // A format without parameters is written without the blank after it.
  if (first) out.pop_back();
  return out;
}

// The line types a media section holds; any other type there (a session line
// such as s=), an unknown type anywhere and an r= line before any t= line
// have no place in the text.
bool InPlace(char type, bool section, bool afterTime) {
  if (section) return std::string("icbka").find(type) != std::string::npos;
  if (type == 'r') return afterTime;
  return std::string("vosiuepcbtzka").find(type) != std::string::npos;
}

// A description's lines after the normalisations that docs/GUIDE.md lists
// ("What the writer changes"), per section (0: the session) and per line
// type, each in its order. mandatory: also the v=, s= and t= lines that the
// writer adds to a description without them.
using Blocks = std::vector<std::map<char, std::vector<std::string>>>;

Blocks Normalised(const std::string& text, bool mandatory) {
  Blocks blocks(1);
  bool afterTime = false;
  for (std::string line : pxtest::corpus::Lines(text)) {
    if (line.size() < 2 || line[1] != '=') continue;
    const char type = line[0];
    if (type == 'm') {
      blocks.emplace_back();
    } else if (!InPlace(type, blocks.size() > 1, afterTime)) {
      continue;
    }
    afterTime = afterTime || type == 't';
    if (std::string("voctrzm").find(type) != std::string::npos) {
      std::string joined = line.substr(0, 2);
      std::vector<std::string> fields = Fields(line.substr(2));
      if (type == 'c' && fields.size() == 3 && fields[2].size() > 2 &&
          fields[2].compare(fields[2].size() - 2, 2, "/0") == 0) {
        fields[2].resize(fields[2].size() - 2); // a TTL of 0 is no TTL
      }
      for (size_t i = 0; i < fields.size(); ++i)
        joined += (i ? " " : "") +
                  (type == 't' || type == 'r' || type == 'z' ? InSeconds(fields[i]) : fields[i]);
      line = joined;
    } else if (type == 'b' && line.find(':') == 4) {
      // The registered types in capitals: b=as:64 as b=AS:64.
      const std::string name = line.substr(2, 2);
      for (const char* known : {"CT", "AS", "RS", "RR"}) {
        if (std::toupper(static_cast<unsigned char>(name[0])) == known[0] &&
            std::toupper(static_cast<unsigned char>(name[1])) == known[1])
          line.replace(2, 2, known);
      }
    } else if (line == "s=") {
      line = "s= ";
    } else if (line.compare(0, 7, "a=fmtp:") == 0) {
      line = FmtpParameters(line);
    }
    blocks.back()[type].push_back(line);
  }
  if (mandatory) {
    auto& session = blocks[0];
    if (session['v'].empty()) session['v'].push_back("v=0");
    if (session['s'].empty()) session['s'].push_back("s= ");
    if (session['t'].empty()) session['t'].push_back("t=0 0");
  }
  return blocks;
}

bool Digits(const std::string& s, bool sign = false) {
  size_t i = sign && !s.empty() && s[0] == '-' ? 1 : 0;
  if (i >= s.size()) return false;
  for (; i < s.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
  }
  return true;
}

// A time with or without its unit letter (d, h, m, s).
bool TypedTime(const std::string& s, bool sign) {
  if (!s.empty() && std::string("dhms").find(s.back()) != std::string::npos)
    return Digits(s.substr(0, s.size() - 1), sign);
  return Digits(s, sign);
}

// Whether a (normalised) line follows RFC 8866's grammar for its type. A line
// that does not (an o= line of seven fields, letters where a time belongs)
// is written from what the decoder read in it, or left out when it read
// nothing; the values test holds those lines to the values read.
bool WellFormed(const std::string& line) {
  const std::vector<std::string> f = Fields(line.substr(2));
  switch (line[0]) {
  case 'v':
    return f.size() == 1 && Digits(f[0]);
  case 'o':
    return f.size() == 6 && Digits(f[1]) && Digits(f[2]) && f[3] == "IN" &&
           (f[4] == "IP4" || f[4] == "IP6");
  case 'c':
    return f.size() == 3 && f[0] == "IN" && (f[1] == "IP4" || f[1] == "IP6");
  case 'b': {
    const size_t colon = line.find(':');
    return colon != std::string::npos && colon > 2 && Digits(line.substr(colon + 1));
  }
  case 't':
    return f.size() == 2 && Digits(f[0]) && Digits(f[1]);
  case 'r':
    if (f.size() < 3) return false;
    for (const std::string& time : f) {
      if (!TypedTime(time, false)) return false;
    }
    return true;
  case 'z':
    if (f.empty() || f.size() % 2 != 0) return false;
    for (size_t i = 0; i < f.size(); ++i) {
      if (i % 2 == 0 ? !Digits(f[i]) : !TypedTime(f[i], true)) return false;
    }
    return true;
  case 'm': {
    if (f.size() < 3) return false;
    const size_t slash = f[1].find('/');
    return Digits(f[1].substr(0, slash)) &&
           (slash == std::string::npos || Digits(f[1].substr(slash + 1)));
  }
  default:
    return true;
  }
}

struct LineCount {
  size_t lines = 0;     // well-formed lines of the originals
  size_t equal = 0;     // of those, the ones written back
  size_t malformed = 0; // the others, judged by their values alone
};

// Takes the first line equal to line out of lines; false when there is none.
bool Take(std::vector<std::string>& lines, const std::string& line) {
  for (auto it = lines.begin(); it != lines.end(); ++it) {
    if (*it == line) {
      lines.erase(it);
      return true;
    }
  }
  return false;
}

// Compares the two descriptions' lines per section and line type; returns
// the differences and counts the original's lines that came back.
std::string CompareLines(const Case& c, LineCount* count) {
  Blocks want = Normalised(c.text, true);
  Blocks got = Normalised(c.out, false);
  if (!c.hasOrigin) got[0].erase('o');
  const size_t blocks = std::max(want.size(), got.size());
  want.resize(blocks);
  got.resize(blocks);
  std::string differences;
  for (size_t b = 0; b < blocks; ++b) {
    std::map<char, bool> kinds;
    for (const auto& k : want[b])
      kinds[k.first] = true;
    for (const auto& k : got[b])
      kinds[k.first] = true;
    for (const auto& k : kinds) {
      const std::vector<std::string>& read = want[b][k.first];
      std::vector<std::string> extra = got[b][k.first];
      std::vector<std::string> lost;
      size_t malformed = 0;
      for (const std::string& line : read) {
        if (!WellFormed(line)) {
          ++malformed;
          continue;
        }
        ++count->lines;
        if (Take(extra, line)) {
          ++count->equal;
        } else {
          lost.push_back(line);
        }
      }
      count->malformed += malformed;
      extra.resize(extra.size() > malformed ? extra.size() - malformed : 0);
      const std::string where =
          (b == 0 ? std::string("session") : "section " + std::to_string(b - 1)) + " " + k.first +
          "= lines";
      if (lost.empty() && extra.empty()) {
        if (malformed == 0 && read != got[b][k.first])
          differences += where + ": in another order\n";
        continue;
      }
      differences += where + "\n";
      for (const std::string& line : lost)
        differences += "  expected: " + line + "\n";
      for (const std::string& line : extra)
        differences += "  written:  " + line + "\n";
    }
  }
  return differences;
}

// Every answer of every query (fuzz/sdp_walk.h) but the text itself. With
// written, the answers of an original in the form its written text gives
// them: the origin the test added is left out, and a description without
// s= or t= line has the empty name and the time 0 0 that the writer adds.
std::string Answers(ISdpDecoder& d, size_t textSize, const Case& c, bool written) {
  std::string dump;
  pxfuzz::Walk walk(&dump, textSize + 2, nullptr);
  walk.Decoder(&d);
  EXPECT_TRUE(walk.Ok()) << walk.Violation();
  const bool hasName = pxtest::corpus::HasLine(c.text, "s=");
  std::string kept;
  std::istringstream lines(dump);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.compare(0, 8, "sdptext=") == 0) continue;
    if (!c.hasOrigin && line.compare(0, 2, "o.") == 0) continue;
    if (!written && !hasName && line == "s null") line = "s=[]";
    if (!written && !c.hasTime) {
      if (line == "t.start=-1") line = "t.start=0";
      if (line == "t.stop=-1") {
        kept += "t.stop=0\n";
        line = "t=0";
      }
    }
    kept += line + "\n";
  }
  return kept;
}

std::vector<std::string> SplitDump(const std::string& dump) {
  std::vector<std::string> lines;
  std::istringstream in(dump);
  std::string line;
  while (std::getline(in, line))
    lines.push_back(line);
  return lines;
}

// The answers only one side gave ("- " read from the original, "+ " from
// the written text), by the longest common subsequence of the two lists.
std::string AnswerDiff(const std::string& before, const std::string& after) {
  const std::vector<std::string> a = SplitDump(before), b = SplitDump(after);
  std::vector<std::vector<uint32_t>> common(a.size() + 1, std::vector<uint32_t>(b.size() + 1, 0));
  for (size_t i = a.size(); i-- > 0;) {
    for (size_t j = b.size(); j-- > 0;) {
      common[i][j] =
          a[i] == b[j] ? common[i + 1][j + 1] + 1 : std::max(common[i + 1][j], common[i][j + 1]);
    }
  }
  std::string diff;
  size_t i = 0, j = 0;
  while (i < a.size() || j < b.size()) {
    if (i < a.size() && j < b.size() && a[i] == b[j]) {
      ++i;
      ++j;
    } else if (j < b.size() && (i == a.size() || common[i][j + 1] >= common[i + 1][j])) {
      diff += "+ " + b[j++] + "\n";
    } else {
      diff += "- " + a[i++] + "\n";
    }
  }
  return diff;
}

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

TEST(CorpusWrite, EveryLineComesBack) {
  LineCount total;
  size_t whole = 0;
  for (const Case& c : Cases()) {
    if (!c.written) continue; // EveryAcceptedDescriptionIsWritten
    SCOPED_TRACE(c.file);
    LineCount count;
    const std::string differences = CompareLines(c, &count);
    if (!differences.empty()) ADD_FAILURE() << "lines that did not come back:\n" << differences;
    total.lines += count.lines;
    total.equal += count.equal;
    total.malformed += count.malformed;
    whole += differences.empty();
  }
  std::cout << "well-formed lines read " << total.lines << ", came back " << total.equal << " (and "
            << total.malformed << " malformed lines); descriptions whose every line came back "
            << whole << "\n";
}

TEST(CorpusWrite, TheWrittenTextReadsTheSame) {
  for (const Case& c : Cases()) {
    if (!c.written) continue;
    SCOPED_TRACE(c.file);
    ISdpDecoder* original = GetSdpDecoderInterface(nullptr);
    ISdpDecoder* reread = GetSdpDecoderInterface(nullptr);
    ASSERT_TRUE(original && reread);
    ASSERT_TRUE(original->Parse(c.text.data(), static_cast<uint32_t>(c.text.size())));
    EXPECT_TRUE(reread->Parse(c.out.data(), static_cast<uint32_t>(c.out.size()))) << c.out;
    if (reread->IsParsed()) {
      const std::string diff = AnswerDiff(Answers(*original, c.text.size(), c, false),
                                          Answers(*reread, c.out.size(), c, true));
      if (!diff.empty()) ADD_FAILURE() << "answers that differ:\n" << diff << "written:\n" << c.out;
    }
    original->Release();
    reread->Release();
  }
}

// The encoder's decoder side holds a parsed text in objects of its own (its
// sections are editable); it answers every query as a decoder does.
TEST(CorpusWrite, AnEncoderReadsAsADecoderDoes) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.file);
    ISdpDecoder* side = nullptr;
    pxtest::corpus::Encoder encoder = pxtest::corpus::ParseOnEncoder(c.text, &side);
    ASSERT_NE(nullptr, encoder);
    ISdpDecoder* plain = GetSdpDecoderInterface(nullptr);
    ASSERT_TRUE(side && plain);
    ASSERT_TRUE(plain->Parse(c.text.data(), static_cast<uint32_t>(c.text.size())));
    const std::string diff =
        AnswerDiff(Answers(*plain, c.text.size(), c, true), Answers(*side, c.text.size(), c, true));
    if (!diff.empty()) ADD_FAILURE() << "answers that differ:\n" << diff;
    plain->Release();
  }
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
