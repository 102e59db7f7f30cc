/*
 * Exercises the report that collects a parse's rejection and warnings. While a scope is open over
 * a copy of the text, the report calls store pointers into that copy in the scope's report; once
 * the scope has closed, Locate turns them into line numbers and type letters of the original text.
 * Session bundles one such round, so Finish has to run before lines are read. The last test lets
 * the real document parser do the reporting.
 */
#include "scan/parse_report.h"

#include "parse/sdp_document.h"
#include "support/alloc_host.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

const px::SdpAllocHooks& StdHooks() {
  static const px::SdpAllocHooks hooks = px::ResolveAllocHooks(nullptr);
  return hooks;
}

// A parse copy of text (line feeds overwritten as the parsers do) and a
// report scoped to it; Finish locates the items against the original.
struct Session {
  explicit Session(const std::string& t, bool tolerant = false,
                   const px::SdpAllocHooks& hooks = StdHooks())
      : text(t), copy(t.begin(), t.end()), report(hooks) {
    // The terminator goes in before the scope takes copy.data(), because a later push_back could
    // move the buffer. The size passed on leaves the NUL out.
    copy.push_back('\0');
    scope = new px::ParseScope(report, copy.data(), static_cast<uint32_t>(text.size()), tolerant);
  }
  // After Finish the pointer is null and this does nothing; if a test returns early, it closes the
  // scope while report and copy still exist.
  ~Session() { delete scope; }
  // A pointer into the copy at the first occurrence of needle.
  const char* At(const char* needle) const {
    // The search runs on text, whose offsets are the same in copy, and the result points into copy
    // because that is the range the scope knows.
    const size_t at = text.find(needle);
    EXPECT_NE(at, std::string::npos) << needle;
    return copy.data() + at;
  }
  void Finish() {
    // With its line feeds gone the copy can no longer tell where lines begin, so Locate below has
    // to count them in text.
    for (char& c : copy)
      if (c == '\n') c = '\0';
    delete scope;
    scope = nullptr;
    report.Locate(text.data(), static_cast<uint32_t>(text.size()));
  }
  std::string text;
  std::vector<char> copy;
  px::ParseReport report;
  px::ParseScope* scope = nullptr;
};

TEST(ParseReport, OutsideAParseNothingIsReportedAndTheModeIsStrict) {
  const char line[] = "c=IN\n";
  EXPECT_FALSE(px::TolerantParse());
  px::ReportRejection(line, "c=: no address type");
  px::ReportWarning(line, "c=: no address type");
  px::ParseReport report(StdHooks());
  {
    px::ParseScope scope(report, line, 5, true);
    EXPECT_TRUE(px::TolerantParse());
  }
  EXPECT_FALSE(px::TolerantParse());
  report.Locate(line, 5);
  // The two reports made before the scope opened left no trace in a report created after them.
  EXPECT_EQ(report.Rejection().reason, nullptr);
  EXPECT_TRUE(report.Warnings().empty());
}

TEST(ParseReport, ItemsGetLineAndLowerCaseTypeOfTheHostText) {
  Session s("v=0\r\n  C=IN\r\nt=now-\n\nb=AS\r\nz=1\n");
  px::ReportWarning(s.At("IN"), "c=: no address type");
  px::ReportWarning(s.At("now"), "t=: no stop time");
  px::ReportRejection(s.At("AS"), "b=: no value");
  px::ReportRejection(s.At("z="), "z=: later");       // the first rejection wins
  px::ReportWarning(s.copy.data() + 1000, "x=: far"); // outside the copy: no line
  s.Finish();
  const px::ParseNote& r = s.report.Rejection();
  EXPECT_STREQ(r.reason, "b=: no value");
  EXPECT_EQ(r.line, 5u);
  EXPECT_EQ(r.type, 'b');
  const auto& w = s.report.Warnings();
  ASSERT_EQ(w.size(), 3u);
  EXPECT_EQ(w[0].line, 2u);
  EXPECT_EQ(w[0].type, 'c');
  EXPECT_EQ(w[1].line, 3u);
  EXPECT_EQ(w[1].type, 't');
  EXPECT_STREQ(w[2].reason, "x=: far");
  EXPECT_EQ(w[2].line, 0u);
  EXPECT_EQ(w[2].type, '\0');
}

TEST(ParseReport, WarningsComeInTextOrderAndALineSkippedAfterItsWarningIsReportedOnce) {
  Session s("v=0\nr=1 2\na=x\nq=1\n");
  px::ReportWarning(s.At("a=x"), "a=: third");
  px::ReportWarning(s.At("r=1"), "r=: second");
  px::ReportWarning(s.At("r=1"), "r=: second again");
  px::ReportSkippedLine(s.At("q=1"), "unknown line type");
  // Only the repeated skip of a line is folded. Five calls leave four warnings, as both ordinary
  // ones at r=1 stay, in the order they were made.
  px::ReportSkippedLine(s.At("q=1"), "unknown line type");
  s.Finish();
  const auto& w = s.report.Warnings();
  ASSERT_EQ(w.size(), 4u);
  const char* reasons[] = {"r=: second", "r=: second again", "a=: third", "unknown line type"};
  const uint32_t lines[] = {2, 2, 3, 4};
  for (size_t i = 0; i < w.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_STREQ(w[i].reason, reasons[i]);
    EXPECT_EQ(w[i].line, lines[i]);
  }
}

TEST(ParseReport, ScopesNestAndRestoreTheOuterReport) {
  Session outer("v=0\nc=IN\n", true);
  {
    Session inner("v=0\ns=x\n", false);
    // The inner scope's strict mode hides the tolerant one around it until inner.Finish closes it.
    EXPECT_FALSE(px::TolerantParse());
    px::ReportWarning(inner.At("s="), "s=: inner");
    inner.Finish();
    ASSERT_EQ(inner.report.Warnings().size(), 1u);
    EXPECT_EQ(inner.report.Warnings()[0].line, 2u);
  }
  EXPECT_TRUE(px::TolerantParse());
  px::ReportWarning(outer.At("c="), "c=: outer");
  outer.Finish();
  // One warning only: the inner one went to the inner report alone.
  ASSERT_EQ(outer.report.Warnings().size(), 1u);
  EXPECT_STREQ(outer.report.Warnings()[0].reason, "c=: outer");
}

TEST(ParseReport, ARefusedWarningIsDroppedAndDoesNotCountAsARefusalOfTheParse) {
  const px::SdpAllocHooks hooks = px::ResolveAllocHooks(&pxtest::CountingGetRc);
  pxtest::ResetAllocHost(1, true);
  {
    Session s("v=0\nq=1\n", false, hooks);
    px::ReportWarning(s.At("q="), "unknown line type");
    // Losing a warning must not make the parse look out of memory, neither while it runs nor in
    // the finished report.
    EXPECT_FALSE(px::ParseMetRefusal());
    s.Finish();
    EXPECT_TRUE(s.report.Warnings().empty());
    EXPECT_FALSE(s.report.MetRefusal());
  }
  pxtest::ResetAllocHost();
}

// The parse loop's own reports: skipped lines, and the fallback for a line
// that fails without a reason of its own.
TEST(ParseReport, TheParseLoopReportsSkippedLinesAndFailedLines) {
  struct Case {
    const char* text;
    const char* rejection; // prefix; null: accepted
    uint32_t rejectionLine;
    std::vector<uint32_t> warningLines;
  };
  const Case cases[] = {
      {"v=0\r\nx=1\r\ns=a\r\nm=video 0 RTP/AVP 96\r\nq\r\n\r\na=x\r\n", nullptr, 0, {2, 5}},
      {"v=0\nr=1 2 3\ns=a\n", nullptr, 0, {2}},
      {"v=0\ns=a\nm=video 0 RTP/AVP 0\nt=0 0\n", nullptr, 0, {4}},
      {" \r\n\r\n", "no line of a known type", 0, {}},
      {"v=0\nx=1\nk=\n", "k=:", 3, {2}},
      {"v=0\nm=video 0 RTP/AVP 0\nx=1\nc=\n", "c=:", 4, {3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Session s(c.text);
    // The Session's scope is still open, so what this parse reports ends up in s.report.
    CSdpDocument* doc =
        CSdpDocument::Create(StdHooks(), s.text.data(), static_cast<uint32_t>(s.text.size()));
    const bool accepted = doc != nullptr;
    px::DestroyObject(doc);
    s.Finish();
    const px::ParseNote& r = s.report.Rejection();
    if (c.rejection) {
      EXPECT_FALSE(accepted);
      ASSERT_NE(r.reason, nullptr);
      // A reverse search from position 0 can match only at the start, which makes this a prefix
      // test.
      EXPECT_EQ(std::string(r.reason).rfind(c.rejection, 0), 0u) << r.reason;
      EXPECT_EQ(r.line, c.rejectionLine);
    } else {
      EXPECT_TRUE(accepted);
    }
    std::vector<uint32_t> lines;
    for (const px::ParseNote& w : s.report.Warnings())
      lines.push_back(w.line);
    EXPECT_EQ(lines, c.warningLines);
  }
}

} // namespace
