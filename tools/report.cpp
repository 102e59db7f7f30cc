/*
 * Prints a parsed description as an indented text report, with labels on the left and values from
 * a fixed column. StreamReport collects the session, then one media section after another, and
 * passes them to the Write functions, which add lines to one shared ReportWriter. Attribute lines
 * are pulled from the decoder by callback while they are printed. Text moves from the ReportWriter
 * to the StdoutStream in blocks, and the closing Finish passes on the remainder. RtpMapTextsOf
 * pairs rtpmap entries with the lines they came from, so that their encodings can be named.
 */
#include "report.h"

#include "collect.h"
#include "enum_names.h"
#include "hex_text.h"
#include "nal_units.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <strings.h>

namespace pxtool {
namespace {

constexpr size_t kValueColumn = 24;

// Control bytes and DEL become \xNN, so a line feed inside a value shows as \x0a and cannot break
// the report's line layout. Bytes from 0x80 up pass through, which keeps UTF-8 text readable.
std::string Escaped(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  // The loop variable is unsigned because a signed char would make bytes from 0x80 up negative,
  // and they would then count as below 0x20.
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  return out;
}

std::string Shown(const OptText& text) { return text ? Escaped(*text) : "(none)"; }

std::string Coded(int32_t code, const char* name) {
  return std::to_string(code) + " (" + name + ")";
}

// Lines of the report; with a stream, they go out in blocks as they are
// made.
class ReportWriter {
public:
  explicit ReportWriter(StdoutStream* out = nullptr) : m_stream(out) {}
  // "<indent>label   value\n", the value starting at a fixed column.
  void Field(int depth, const std::string& label, const std::string& value) {
    std::string head(static_cast<size_t>(depth) * 2, ' ');
    head += label;
    m_out += head;
    if (!value.empty()) {
      // Pads up to the value column: "version" at depth 1 takes 2 + 7 = 9 characters and gets 15
      // spaces. A head of 24 characters or more still gets one space, so label and value never run
      // together.
      m_out.append(head.size() < kValueColumn ? kValueColumn - head.size() : 1, ' ');
      m_out += value;
    }
    m_out += '\n';
    Drain();
  }
  // A value line under the previous one, at the value column.
  void More(const std::string& value) {
    m_out.append(kValueColumn, ' ');
    m_out += value;
    m_out += '\n';
    Drain();
  }
  void Raw(const std::string& text) {
    m_out += text;
    Drain();
  }
  std::string Take() { return std::move(m_out); }
  void Finish() {
    // Hands the text to the stream, which has a buffer of its own, so this does not flush stdout.
    // With a stream, it must be called after the last line, or a remainder below the block size is
    // lost.
    if (m_stream) m_stream->Append(m_out);
    m_out.clear();
  }

private:
  // Runs after each line is added. Without a stream it does nothing, and the text piles up in
  // m_out for Take to hand over whole.
  void Drain() {
    if (m_stream && m_out.size() >= 65536) Finish();
  }
  StdoutStream* m_stream;
  std::string m_out;
};

// The a= lines of the session or a section, handed over one at a time.
using AttributeWalk = std::function<void(const AttributeLineFn&)>;

std::string PairText(const AttributePairInfo& pair) {
  std::string name = pair.name.empty() ? "(empty name)" : Escaped(pair.name);
  return pair.value ? name + ": " + Escaped(*pair.value) : name;
}

// The walk does not tell beforehand whether there are any lines, so the heading waits for the
// first one. If i is still 0 afterwards, the callback never ran and "(none)" is written instead.
void WriteAttributes(ReportWriter& w, int depth, const AttributeWalk& walk) {
  size_t i = 0;
  walk([&](const AttributeLine& line) {
    if (i == 0) w.Field(depth, "attributes", "");
    std::string label = "a[" + std::to_string(i++) + "]";
    if (line.empty()) {
      w.Field(depth + 1, label, "(no pairs)");
      return;
    }
    w.Field(depth + 1, label, PairText(line[0]));
    // One a= line can hold several pairs. The first stands beside the a[i] label, the others go
    // below it at the value column, so the numbering counts lines and not pairs.
    for (size_t p = 1; p < line.size(); ++p)
      w.More(PairText(line[p]));
  });
  if (i == 0) w.Field(depth, "attributes", "(none)");
}

void WriteConnection(ReportWriter& w, int depth, const std::optional<ConnectionInfo>& c) {
  if (!c) {
    w.Field(depth, "connection", "(none)");
    return;
  }
  w.Field(depth, "connection", "");
  w.Field(depth + 1, "network type", Coded(c->netType, NetTypeName(c->netType)));
  w.Field(depth + 1, "address type", Coded(c->addrType, AddrTypeName(c->addrType)));
  w.Field(depth + 1, "address", Shown(c->address));
  w.Field(depth + 1, "ttl", std::to_string(c->ttl));
  w.Field(depth + 1, "addresses", std::to_string(c->numAddresses));
}

void WriteBandwidths(ReportWriter& w, int depth, const std::vector<BandwidthInfo>& list) {
  if (list.empty()) {
    w.Field(depth, "bandwidths", "(none)");
    return;
  }
  w.Field(depth, "bandwidths", "");
  for (size_t i = 0; i < list.size(); ++i) {
    const BandwidthInfo& b = list[i];
    std::string text = "type " + Coded(b.type, BandwidthTypeName(b.type));
    if (b.name) text += ", name " + Escaped(*b.name);
    text += ", value " + std::to_string(b.value);
    w.Field(depth + 1, "b[" + std::to_string(i) + "]", text);
  }
}

void WriteKey(ReportWriter& w, int depth, const std::optional<KeyInfo>& key) {
  if (!key) {
    w.Field(depth, "key", "(none)");
    return;
  }
  w.Field(depth, "key", "");
  w.Field(depth + 1, "method", Coded(key->method, KeyMethodName(key->method)));
  w.Field(depth + 1, "data", Shown(key->data));
}

void WriteTimes(ReportWriter& w, const std::vector<TimeInfo>& times) {
  if (times.empty()) {
    w.Field(1, "times", "(none)");
    return;
  }
  for (size_t t = 0; t < times.size(); ++t) {
    const TimeInfo& time = times[t];
    w.Field(1, "time " + std::to_string(t), "");
    // The decoder reports the start and stop of the first t= line only.
    w.Field(2, "start", time.start ? std::to_string(*time.start) : "(not reported)");
    w.Field(2, "stop", time.stop ? std::to_string(*time.stop) : "(not reported)");
    if (time.repeats.empty()) w.Field(2, "repeats", "(none)");
    for (size_t r = 0; r < time.repeats.size(); ++r) {
      const RepeatInfo& rep = time.repeats[r];
      std::string text = "interval " + std::to_string(rep.repeatInterval) + ", active " +
                         std::to_string(rep.activeDuration) + ", offsets";
      if (rep.offsets.empty()) text += " (none)";
      for (int64_t o : rep.offsets)
        text += " " + std::to_string(o);
      w.Field(2, "r[" + std::to_string(r) + "]", text);
    }
    if (time.zones.empty()) w.Field(2, "zone adjustments", "(none)");
    for (size_t z = 0; z < time.zones.size(); ++z) {
      std::string label = "z[" + std::to_string(z) + "]";
      if (time.zones[z].empty()) w.Field(2, label, "(no adjustments)");
      for (size_t a = 0; a < time.zones[z].size(); ++a) {
        const ZoneAdjustmentInfo& adj = time.zones[z][a];
        std::string text = "time " + std::to_string(adj.time) + ", offset " +
                           std::to_string(adj.offset) + ", adjusted " +
                           std::to_string(adj.adjustedTime);
        // Adjustments of one z= line share a single label: the first is written beside it, the
        // later ones under it.
        if (a == 0) {
          w.Field(2, label, text);
        } else {
          w.More(text);
        }
      }
    }
  }
}

// The name lookup comes first and gets the rtpmap text as a further hint, which may be null. The
// code 255 is shown as "none" only when that lookup gives no name.
std::string EncodingText(int32_t code, const char* rtpmapText) {
  const char* name = EncodingName(code, rtpmapText);
  if (name) return Coded(code, name);
  if (code == 255) return "255 (none)";
  return std::to_string(code) + " (no known name)";
}

// Absent values still get a "(none)" line, so a reader can tell a missing field from one that was
// not looked at. The attributes come last and are fetched through the callback at that point.
void WriteSession(ReportWriter& w, const SessionInfo& s, const AttributeWalk& attributes) {
  w.Field(0, "session", "");
  w.Field(1, "version", std::to_string(s.version));
  if (!s.origin) {
    w.Field(1, "origin", "(none)");
  } else {
    const OriginInfo& o = *s.origin;
    w.Field(1, "origin", "");
    w.Field(2, "user name", Shown(o.userName));
    w.Field(2, "session id", std::to_string(o.sessionId));
    w.Field(2, "session version", std::to_string(o.sessionVersion));
    w.Field(2, "network type", Coded(o.netType, NetTypeName(o.netType)));
    w.Field(2, "address type", Coded(o.addrType, AddrTypeName(o.addrType)));
    w.Field(2, "address", Shown(o.address));
  }
  w.Field(1, "session name", Shown(s.name));
  w.Field(1, "information", Shown(s.information));
  w.Field(1, "uri", Shown(s.uri));
  if (s.emails.empty()) w.Field(1, "e-mail", "(none)");
  for (size_t i = 0; i < s.emails.size(); ++i) {
    w.Field(1, "e-mail " + std::to_string(i), Escaped(s.emails[i]));
  }
  if (s.phones.empty()) w.Field(1, "phone", "(none)");
  for (size_t i = 0; i < s.phones.size(); ++i) {
    w.Field(1, "phone " + std::to_string(i), Escaped(s.phones[i]));
  }
  WriteConnection(w, 1, s.connection);
  WriteBandwidths(w, 1, s.bandwidths);
  WriteTimes(w, s.times);
  WriteKey(w, 1, s.key);
  WriteAttributes(w, 1, attributes);
}

void WriteCodecConfig(ReportWriter& w, const MediaInfo& m) {
  if (m.codecConfig.empty()) {
    w.Field(1, "codec config", "(none)");
    return;
  }
  // The section's encoding decides how the bytes are read. For kNone the units list stays empty,
  // so the report has just the size and the hex dump, and the loop below writes nothing.
  VideoCodec codec = CodecOfEncoding(m.encodingId);
  std::string summary = std::to_string(m.codecConfig.size()) + " bytes";
  std::vector<NalUnit> units;
  if (codec != VideoCodec::kNone) {
    units = SplitAnnexB(m.codecConfig, codec);
    summary += std::string(", ") + CodecLabel(codec) + " Annex B, " + std::to_string(units.size()) +
               (units.size() == 1 ? " NAL unit" : " NAL units");
  }
  w.Field(1, "codec config", summary);
  w.Raw(HexDump(m.codecConfig, "    "));
  for (size_t i = 0; i < units.size(); ++i) {
    const NalUnit& u = units[i];
    // The offset counts from the start of the configuration to the byte after the start code, so a
    // unit behind a leading 00 00 00 01 is at offset 4 and can be found in the hex dump above.
    std::string text =
        "offset " + std::to_string(u.offset) + ", " + std::to_string(u.length) + " bytes, type ";
    // A negative type marks a unit without bytes, which has no type to look up a name for.
    if (u.type < 0) {
      text += "(empty)";
    } else {
      text += std::to_string(u.type) + " " + NalTypeName(codec, u.type) + " (" +
              NalTypeDescription(codec, u.type) + ")";
    }
    w.Field(2, "nal " + std::to_string(i), text);
  }
}

void WriteMedia(ReportWriter& w, const MediaInfo& m, const AttributeWalk& attributes) {
  w.Field(0, "media " + std::to_string(m.index), "");
  w.Field(1, "media type", Coded(m.mediaType, MediaTypeName(m.mediaType)));
  w.Field(1, "port", std::to_string(m.port));
  w.Field(1, "number of ports", std::to_string(m.numPorts));
  w.Field(1, "protocol", Shown(m.protocol));
  w.Field(2, "transport", Coded(m.transport, TransportName(m.transport)));
  w.Field(2, "profile", Coded(m.profile, ProfileName(m.profile)));
  w.Field(2, "lower transport", Coded(m.lowerTransport, LowerTransportName(m.lowerTransport)));
  std::string formats;
  for (const std::string& f : m.formatTexts)
    formats += (formats.empty() ? "" : " ") + Escaped(f);
  w.Field(1, "formats", formats.empty() ? "(none)" : formats);
  w.Field(1, "first payload type", std::to_string(m.firstPayloadType));
  w.Field(1, "rtpmap text", Shown(m.rtpMapText));
  if (m.rtpMaps.empty()) w.Field(1, "rtpmaps", "(none)");
  // Holds one element per rtpmap entry, so the index i below fits both lists. An element is null
  // where no line matched, and the pointers refer to strings inside m, so they are good only as
  // long as m is.
  const std::vector<const char*> rtpMapTexts = RtpMapTextsOf(m);
  for (size_t i = 0; i < m.rtpMaps.size(); ++i) {
    const RtpMapInfo& r = m.rtpMaps[i];
    w.Field(1, "rtpmap " + std::to_string(i),
            "payload type " + std::to_string(r.payloadType) + ", encoding " +
                EncodingText(r.encodingId, rtpMapTexts[i]) + ", clock rate " +
                std::to_string(r.clockRate) + ", channels " + std::to_string(r.channels));
  }
  w.Field(1, "information", Shown(m.information));
  WriteConnection(w, 1, m.connection);
  WriteBandwidths(w, 1, m.bandwidths);
  WriteKey(w, 1, m.key);
  WriteAttributes(w, 1, attributes);
  w.Field(1, "track id", std::to_string(m.trackId));
  w.Field(1, "encoding",
          EncodingText(m.encodingId, m.rtpMapText ? m.rtpMapText->c_str() : nullptr));
  WriteCodecConfig(w, m);
}

} // namespace

namespace {

// A line's rtpmap value as the library finds it: the value of the line's
// first pair whose name begins "rtpmap" (or is a shorter beginning of it,
// the empty name included), case ignored; null when that pair has none.
const char* LineRtpMapValue(const AttributeLine& line) {
  for (const AttributePairInfo& pair : line) {
    if (!PairNamesRtpMap(pair.name)) continue;
    return pair.value ? pair.value->c_str() : nullptr;
  }
  return nullptr;
}

// Whether an rtpmap text gives this payload type and clock rate:
// "<pt> <name>/<rate>...".
bool RtpMapTextGives(const char* text, const RtpMapInfo& entry) {
  // For "96 H264/90000" the first strtol reads 96 and leaves end at the space, and the number
  // after the slash is 90000. Text without leading digits leaves end at text and is rejected. In
  // "97 L16/48000/2" the second strtol stops at the next slash, so channels are not compared.
  char* end = nullptr;
  const long pt = std::strtol(text, &end, 10);
  if (end == text || pt != entry.payloadType) return false;
  const char* slash = std::strchr(end, '/');
  if (!slash) return false;
  return std::strtol(slash + 1, nullptr, 10) == entry.clockRate;
}

} // namespace

// Matches entries to attribute lines in order, each search starting after the last matched line.
// With rtpmap lines for 96 and 97 at indexes 0 and 2, the first entry moves line to 1 and the
// second finds index 2. Two equal entries therefore take two successive lines instead of sharing
// one. An entry that finds nothing keeps null and leaves line where it was, so later entries can
// still match.
std::vector<const char*> RtpMapTextsOf(const MediaInfo& media) {
  std::vector<const char*> texts(media.rtpMaps.size(), nullptr);
  size_t line = 0;
  for (size_t i = 0; i < media.rtpMaps.size(); ++i) {
    for (size_t l = line; l < media.attributes.size(); ++l) {
      const char* value = LineRtpMapValue(media.attributes[l]);
      if (value && RtpMapTextGives(value, media.rtpMaps[i])) {
        texts[i] = value;
        line = l + 1;
        break;
      }
    }
  }
  return texts;
}

void StreamReport(pxsdp::ISdpDecoder& decoder, StdoutStream& out) {
  // Everything but the a= lines and the sections; those are read from the
  // decoder one at a time, as they are written.
  const DescriptionInfo description = CollectDescription(decoder, true);
  ReportWriter w(&out);
  WriteSession(w, description.session,
               [&](const AttributeLineFn& each) { ForEachSessionAttribute(decoder, each); });
  const uint32_t count = decoder.GetMediaCount();
  for (uint32_t i = 0; i < count; ++i) {
    pxsdp::ISdpMediaInfo* media = decoder.GetMediaAt(i);
    if (!media) continue;
    // The collected section is a temporary that lives until WriteMedia returns, so one section's
    // values are held at a time. The callback runs within that call, which keeps its reference to
    // media valid.
    WriteMedia(w, CollectMedia(*media, i, true),
               [&](const AttributeLineFn& each) { ForEachMediaAttribute(*media, each); });
  }
  // What the parse skipped or read tolerantly; nothing for a clean text.
  if (!description.warnings.empty()) {
    w.Field(0, "warnings", "");
    for (const ParseWarning& warning : description.warnings) {
      w.Field(1, warning.line ? "line " + std::to_string(warning.line) : "(no line)",
              warning.reason);
    }
  }
  // Passes the last partial block to out. Flushing stdout is left to the caller, through out's own
  // Finish.
  w.Finish();
}

} // namespace pxtool
