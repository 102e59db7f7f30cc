// The diagnostics of one document's parse: why a text was rejected, and the
// lines that were skipped, read with defaults or read tolerantly.
//
// Any parser reports through the three free functions below; they reach the
// report of the parse that runs on this thread (set up by the decoder's Parse
// for its document, an encoder's Parse included). Outside such a parse they
// do nothing and TolerantParse() is false, so a field made by a setter or a
// unit test reports nowhere.
//
// `at` points at any byte of the offending line inside the text being parsed
// (the parse copy, whose line feeds the parsers overwrite with NULs); a
// pointer outside it gives line 0. `reason` is a string literal in words that
// starts with the line type ("c=: no address type"), kept by address, never
// copied. The report keeps offsets only: the decoder turns them into line
// numbers against the host's own text after the parse, in one pass and only
// when there is something to report, so a clean text pays nothing. Call the
// functions on fault paths only.
//
// The rejection is the first one reported; later ones are ignored. It counts
// only when the parse fails: a parse that succeeds has none. Warnings are
// kept in text order on the host's hooks; an allocation that the hooks
// refuse for one drops that warning and never fails the parse.
//
// Scopes nest: a parse started from inside a host hook while another runs on
// the same thread reports to its own report, and the outer one's is restored
// when it ends.
#pragma once

#include <stdexcept> // TryAppend catches std::length_error

#include "frame/alloc_hooks.h"
#include "frame/sdp_allocator.h"

#include <cstdint>

namespace px {

class ParseReport;

// The report of the parse that runs on this thread; null outside one. With
// glibc it is reached in the initial-exec model, a load from the thread
// pointer, rather than through a call into the dynamic loader on every use:
// the parsers ask TolerantParse() on their lines, and a clean text must not
// pay for that. One pointer fits the room glibc keeps for such variables of
// libraries loaded later with dlopen.
#if defined(__GLIBC__)
#define PX_REPORT_TLS_MODEL __attribute__((tls_model("initial-exec")))
#else
#define PX_REPORT_TLS_MODEL
#endif
inline thread_local ParseReport* t_activeReport PX_REPORT_TLS_MODEL = nullptr;

// True inside a parse in tolerant mode (inline: cheap enough for every line).
inline bool TolerantParse();
// Rejects the text at the line that holds at (the first report wins).
void ReportRejection(const char* at, const char* reason);
// A tolerated fault or a skipped line at the line that holds at.
void ReportWarning(const char* at, const char* reason);
// ReportWarning unless the last warning lies on the line that begins at
// lineStart already (a line that a field warned about and then left to the
// parse loop to skip is reported once).
void ReportSkippedLine(const char* lineStart, const char* reason);
// True when the hooks refused a block during the parse that runs on this
// thread (see NoteRefusedAllocation in frame/alloc_hooks.h).
bool ParseMetRefusal();

// The rejection of a line whose parser failed without a reason of its own:
// "out of memory" when the hooks refused a block during the parse (or
// outOfMemory is set), else "<type>=: malformed" for the type letter that
// the line begins with (any case; lineStart null: no line). A reason
// reported before it wins, as always. The loops pass the line alone, so
// that nothing else stays live across their line parsers for it.
void ReportLineFailed(const char* lineStart, bool outOfMemory = false);
// The warning for a line that a parse loop skips: the line beginning at
// lineStart (n bytes left from there), in a media section or at session
// level.
// A line that holds nothing but blanks, TABs and CRs is no fault (the CR
// of a CR LF line end that a field leaves behind) and is passed over
// silently.
void ReportLineSkipped(const char* lineStart, uint32_t n, bool inSection);

// Where the parse copy of the parse that runs on this thread lies, for a
// scope opened before its copy was made (the document makes it in its own
// storage): `at` pointers are located against base from then on.
void SetParseCopy(const char* base);

// One reported item, located after the parse.
struct ParseNote {
  const char* reason = nullptr; // null: none
  uint32_t offset = 0;          // from the start of the text; kNoOffset: no line
  uint32_t order = 0;           // report order, for warnings on one offset
  uint32_t line = 0;            // 1-based; 0 for no line
  char type = '\0';             // the line's type letter in lower case; 0 for no line
};

class ParseReport {
public:
  static constexpr uint32_t kNoOffset = 0xFFFFFFFFu;

  explicit ParseReport(const SdpAllocHooks& hooks)
      : m_hooks(hooks), m_warnings(SdpAllocator<ParseNote>(m_hooks)) {}
  ParseReport(const ParseReport&) = delete;
  ParseReport& operator=(const ParseReport&) = delete;

  // Forgets the last parse's items (the warnings' storage is kept).
  void Clear() {
    m_rejection.reason = nullptr; // the other fields count only with a reason
    m_warnings.clear();
    m_metRefusal = false;
  }
  // A rejection that belongs to no line of the text (a text of no bytes,
  // storage for the whole text refused); the first report still wins.
  void RejectWithoutLine(const char* reason);
  // Drops the rejection (the parse succeeded after all).
  void DropRejection() { m_rejection.reason = nullptr; }
  // Turns the offsets into line numbers and type letters against text, the
  // length bytes the parse copy was made from (the host's text). Cost
  // linear in length, and nothing when there is nothing to locate.
  void Locate(const char* text, uint32_t length) {
    if (m_rejection.reason || !m_warnings.empty()) LocateItems(text, length);
  }

  const ParseNote& Rejection() const { return m_rejection; }
  bool Tolerant() const { return m_tolerant; }
  bool MetRefusal() const { return m_metRefusal; }
  const SdpList<ParseNote>& Warnings() const { return m_warnings; }

private:
  friend class ParseScope;
  friend void ReportRejection(const char*, const char*);
  friend void ReportWarning(const char*, const char*);
  friend void ReportSkippedLine(const char*, const char*);
  friend bool ParseMetRefusal();
  friend void NoteRefusedAllocation();
  friend void ReportLineFailed(const char*, bool);
  friend void SetParseCopy(const char*);

  [[gnu::cold]] void LocateItems(const char* text, uint32_t length);
  uint32_t OffsetOf(const char* at) const;
  void AddWarning(const char* at, const char* reason);

  ParseNote m_rejection;
  SdpAllocHooks m_hooks; // the warnings' storage
  SdpList<ParseNote> m_warnings;
  // Set for the duration of a parse (ParseScope).
  const char* m_base = nullptr;
  uint32_t m_length = 0;
  bool m_tolerant = false;
  bool m_metRefusal = false;
  bool m_addingWarning = false;
};

// Makes report the one that the free functions reach on this thread while
// the scope lives, for a parse of the length bytes at base (the parse copy);
// the caller has cleared the report. The previous report is restored at the
// end.
class ParseScope {
public:
  ParseScope(ParseReport& report, const char* base, uint32_t length, bool tolerant)
      : m_previous(t_activeReport), m_report(report) {
    report.m_base = base;
    report.m_length = length;
    report.m_tolerant = tolerant;
    t_activeReport = &report;
  }
  ~ParseScope() {
    t_activeReport = m_previous;
    m_report.m_base = nullptr;
    m_report.m_length = 0;
    m_report.m_tolerant = false;
  }
  ParseScope(const ParseScope&) = delete;
  ParseScope& operator=(const ParseScope&) = delete;

private:
  ParseReport* m_previous;
  ParseReport& m_report;
};

inline bool TolerantParse() {
  const ParseReport* report = t_activeReport;
  return report && report->Tolerant();
}

} // namespace px
