#include "scan/parse_report.h"

#include <algorithm>
#include <cstring>

namespace px {

namespace {

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }
} // namespace

bool ParseMetRefusal() {
  const ParseReport* report = t_activeReport;
  return report && report->m_metRefusal;
}

void NoteRefusedAllocation() {
  ParseReport* report = t_activeReport;
  // A warning the hooks cannot take is dropped, and the parse goes on as if
  // nothing had been asked for.
  if (report && !report->m_addingWarning) report->m_metRefusal = true;
}

void ReportRejection(const char* at, const char* reason) {
  ParseReport* report = t_activeReport;
  if (!report || report->m_rejection.reason || !reason) return;
  report->m_rejection.reason = reason;
  report->m_rejection.offset = report->OffsetOf(at);
}

void ReportWarning(const char* at, const char* reason) {
  ParseReport* report = t_activeReport;
  if (report && reason) report->AddWarning(at, reason);
}

void ReportSkippedLine(const char* lineStart, const char* reason) {
  ParseReport* report = t_activeReport;
  if (!report || !reason) return;
  if (!report->m_warnings.empty()) {
    const uint32_t last = report->m_warnings.back().offset;
    const uint32_t start = report->OffsetOf(lineStart);
    if (last != ParseReport::kNoOffset && start != ParseReport::kNoOffset && last >= start) return;
  }
  report->AddWarning(lineStart, reason);
}

namespace {
const char* MalformedReason(char type) {
  switch (LowerAscii(type)) {
  case 'v':
    return "v=: malformed";
  case 's':
    return "s=: malformed";
  case 'i':
    return "i=: malformed";
  case 'u':
    return "u=: malformed";
  case 'e':
    return "e=: malformed";
  case 'p':
    return "p=: malformed";
  case 'o':
    return "o=: malformed";
  case 'c':
    return "c=: malformed";
  case 'b':
    return "b=: malformed";
  case 't':
    return "t=: malformed";
  case 'r':
    return "r=: malformed";
  case 'z':
    return "z=: malformed";
  case 'k':
    return "k=: malformed";
  case 'm':
    return "m=: malformed";
  case 'a':
    return "a=: malformed";
  default:
    return "line malformed";
  }
}

// Why a parse loop passes over a line of this type letter.
const char* SkippedReason(char type, bool inSection) {
  switch (LowerAscii(type)) {
  case 'r':
    return inSection ? "r=: in a media section, skipped" : "r=: not after a t= line, skipped";
  case 'z':
    return inSection ? "z=: in a media section, skipped" : "z=: not after a t= line, skipped";
  case 's':
    return "s=: in a media section, skipped";
  case 'o':
    return "o=: in a media section, skipped";
  case 't':
    return "t=: in a media section, skipped";
  case 'u':
    return "u=: in a media section, skipped";
  case 'e':
    return "e=: in a media section, skipped";
  case 'p':
    return "p=: in a media section, skipped";
  default:
    return "unknown line type";
  }
}
} // namespace

void ReportLineFailed(const char* lineStart, bool outOfMemory) {
  ParseReport* report = t_activeReport;
  if (!report || report->m_rejection.reason) return;
  ReportRejection(lineStart, outOfMemory || report->m_metRefusal
                                 ? "out of memory"
                                 : MalformedReason(lineStart ? lineStart[0] : '\0'));
}

void ReportLineSkipped(const char* lineStart, uint32_t n, bool inSection) {
  if (!t_activeReport) return;
  const char type = n >= 2 && lineStart[1] == '=' ? lineStart[0] : '\0';
  for (uint32_t i = 0; i < n && lineStart[i] != '\n'; ++i) {
    const char c = lineStart[i];
    if (c != ' ' && c != '\t' && c != '\r') {
      ReportSkippedLine(lineStart, SkippedReason(type, inSection));
      return;
    }
  }
}

uint32_t ParseReport::OffsetOf(const char* at) const {
  // Compared as addresses: a pointer outside the copy is not on any line.
  const auto base = reinterpret_cast<uintptr_t>(m_base);
  const auto where = reinterpret_cast<uintptr_t>(at);
  if (!m_base || !at || where < base || where - base > m_length) return kNoOffset;
  return static_cast<uint32_t>(where - base);
}

void ParseReport::AddWarning(const char* at, const char* reason) {
  ParseNote note;
  note.reason = reason;
  note.offset = OffsetOf(at);
  note.order = static_cast<uint32_t>(m_warnings.size());
  // The hooks are the host's: one may refuse the block (the warning is then
  // lost) or even run a parse of its own, which reports elsewhere.
  m_addingWarning = true;
  TryAppend(m_warnings, note);
  m_addingWarning = false;
}

void ParseReport::RejectWithoutLine(const char* reason) {
  if (m_rejection.reason || !reason) return;
  m_rejection.reason = reason;
  m_rejection.offset = kNoOffset;
  m_rejection.line = 0;
  m_rejection.type = '\0';
}

namespace {
// Walks the text forward once, counting line feeds up to each offset asked
// for in ascending order.
class LineWalk {
public:
  LineWalk(const char* text, uint32_t length) : m_text(text), m_length(length) {}

  void Locate(ParseNote& note) {
    if (note.offset == ParseReport::kNoOffset || note.offset > m_length) {
      note.line = 0;
      note.type = '\0';
      return;
    }
    while (m_pos < note.offset) {
      const void* lf = std::memchr(m_text + m_pos, '\n', note.offset - m_pos);
      if (!lf) {
        m_pos = note.offset;
        break;
      }
      const uint32_t at = static_cast<uint32_t>(static_cast<const char*>(lf) - m_text);
      ++m_line;
      m_lineStart = at + 1;
      m_pos = at + 1;
    }
    note.line = m_line;
    // The type letter is the line's first byte after blanks and TABs, as
    // the parse loop finds it.
    uint32_t i = m_lineStart;
    while (i < m_length && (m_text[i] == ' ' || m_text[i] == '\t'))
      ++i;
    const unsigned char c = i < m_length ? static_cast<unsigned char>(m_text[i]) : 0;
    note.type = c > ' ' && c != 0x7F ? LowerAscii(static_cast<char>(c)) : '\0';
  }

private:
  const char* m_text;
  uint32_t m_length;
  uint32_t m_pos = 0;
  uint32_t m_line = 1;
  uint32_t m_lineStart = 0;
};

bool Earlier(const ParseNote& a, const ParseNote& b) {
  return a.offset != b.offset ? a.offset < b.offset : a.order < b.order;
}
} // namespace

void ParseReport::LocateItems(const char* text, uint32_t length) {
  // Warnings come in text order but for a parser that reports a line after
  // one further on; they are put in text order then.
  if (!std::is_sorted(m_warnings.begin(), m_warnings.end(), Earlier)) {
    std::sort(m_warnings.begin(), m_warnings.end(), Earlier);
  }
  LineWalk walk(text, length);
  bool rejectionDone = !m_rejection.reason;
  for (ParseNote& note : m_warnings) {
    if (!rejectionDone && m_rejection.offset <= note.offset) {
      walk.Locate(m_rejection);
      rejectionDone = true;
    }
    walk.Locate(note);
  }
  if (!rejectionDone) walk.Locate(m_rejection);
}

void SetParseCopy(const char* base) {
  if (ParseReport* report = t_activeReport) report->m_base = base;
}

} // namespace px
