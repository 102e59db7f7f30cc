#include "read_back.h"

#include "collect.h"
#include "description_model.h"
#include "joined_texts.h"

#include <functional>

namespace pxtool {
namespace {

std::string Shown(const OptText& text) { return text ? "\"" + *text + "\"" : "none"; }

std::string Joined(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& item : items)
    out += (out.empty() ? "" : " ") + item;
  return out.empty() ? "none" : out;
}

std::string ConnectionText(const std::optional<ConnectionInfo>& c) {
  if (!c) return "none";
  return std::to_string(c->netType) + " " + std::to_string(c->addrType) + " " + Shown(c->address) +
         "/" + std::to_string(c->ttl) + "/" + std::to_string(c->numAddresses);
}

std::string BandwidthsText(const std::vector<BandwidthInfo>& list) {
  std::vector<std::string> items;
  for (const BandwidthInfo& b : list)
    items.push_back(std::to_string(b.type) + (b.name ? ":" + *b.name : "") + "=" +
                    std::to_string(b.value));
  return Joined(items);
}

std::string KeyText(const std::optional<KeyInfo>& key) {
  return key ? std::to_string(key->method) + " " + Shown(key->data) : "none";
}

std::string TimesText(const std::vector<TimeInfo>& times) {
  std::vector<std::string> items;
  for (size_t i = 0; i < times.size(); ++i) {
    const TimeInfo& t = times[i];
    std::string item = "t" + std::to_string(i);
    // The decoder reports the start and stop of the first t= line only.
    if (i == 0) {
      item += "=" + (t.start ? std::to_string(*t.start) : std::string("-")) + "/" +
              (t.stop ? std::to_string(*t.stop) : std::string("-"));
    }
    item += " r" + std::to_string(t.repeats.size()) + " z" + std::to_string(t.zones.size());
    items.push_back(item);
  }
  return Joined(items);
}

std::string FormatsText(const std::vector<std::string>& formats) { return Joined(formats); }

std::string RtpMapsText(const std::vector<RtpMapInfo>& maps) {
  std::vector<std::string> items;
  for (const RtpMapInfo& r : maps)
    items.push_back(std::to_string(r.payloadType) + "/" + std::to_string(r.clockRate) + "/" +
                    std::to_string(r.channels));
  return Joined(items);
}

std::string ConfigText(const std::vector<uint8_t>& config) {
  return std::to_string(config.size()) + " bytes";
}

class ReadBackNotes {
public:
  explicit ReadBackNotes(std::vector<std::string>& notes) : m_notes(notes) {}

  void Compare(const std::string& where, const char* what, const std::string& before,
               const std::string& after) {
    if (before == after) return;
    m_notes.push_back(where + ": " + what + " read back as " + Short(after) + " instead of " +
                      Short(before));
  }
  // The same for two lists compared as they were walked.
  void Compare(const std::string& where, const char* what, const JoinedTexts& texts) {
    if (texts.Same()) return;
    m_notes.push_back(where + ": " + what + " read back as " + texts.Shown(1) + " instead of " +
                      texts.Shown(0));
  }

private:
  static std::string Short(const std::string& text) {
    return text.size() <= JoinedTexts::kShown ? text
                                              : text.substr(0, JoinedTexts::kShown - 3) + "...";
  }
  std::vector<std::string>& m_notes;
};

// The pairs of one list of a= lines, one at a time, in line order, each as
// "name:value" (or the name alone). An fmtp line's parameters are pairs of
// their own either way, so the lines themselves are not compared.
class PairTexts {
public:
  using CountFn = std::function<int32_t(uint32_t)>;
  using PairFn = std::function<int32_t(uint32_t, uint32_t, const char**, const char**)>;

  PairTexts(CountFn count, PairFn get) : m_count(std::move(count)), m_get(std::move(get)) {}

  explicit PairTexts(pxsdp::ISdpDecoder& d)
      : PairTexts([&d](uint32_t f) { return d.GetAttributePairCount(f); },
                  [&d](uint32_t f, uint32_t p, const char** n, const char** v) {
                    return d.GetAttributePair(f, p, n, v);
                  }) {}
  explicit PairTexts(pxsdp::ISdpMediaInfo& m)
      : PairTexts([&m](uint32_t f) { return m.GetAttributePairCount(f); },
                  [&m](uint32_t f, uint32_t p, const char** n, const char** v) {
                    return m.GetAttributePair(f, p, n, v);
                  }) {}

  // The next pair's text; false after the last. A line ends at its pair
  // count, or at the first pair the query does not give.
  bool Next(std::string& item) {
    while (!m_done) {
      if (m_pairs < 0) {
        m_pairs = m_count(m_line);
        m_pair = 0;
        if (m_pairs < 0) {
          m_done = true;
          break;
        }
      }
      const char* name = nullptr;
      const char* value = nullptr;
      if (m_pair < m_pairs && m_get(m_line, static_cast<uint32_t>(m_pair), &name, &value) == 0) {
        ++m_pair;
        item.assign(name ? name : "");
        if (value) item.append(":").append(value);
        return true;
      }
      ++m_line;
      m_pairs = -1;
    }
    return false;
  }

private:
  CountFn m_count;
  PairFn m_get;
  uint32_t m_line = 0;
  int32_t m_pairs = -1; // of the line m_line; -1 before it is opened
  int32_t m_pair = 0;
  bool m_done = false;
};

// The a= lines of the edited description and of the text read back, walked
// side by side.
void CompareAttributes(ReadBackNotes& n, const std::string& where, PairTexts before,
                       PairTexts after) {
  JoinedTexts texts;
  std::string item;
  bool beforeLeft = true;
  bool afterLeft = true;
  while (beforeLeft || afterLeft) {
    if (beforeLeft && !(beforeLeft = before.Next(item))) texts.End(0);
    if (beforeLeft) texts.Add(0, item);
    if (afterLeft && !(afterLeft = after.Next(item))) texts.End(1);
    if (afterLeft) texts.Add(1, item);
  }
  n.Compare(where, "the attributes", texts);
}

// The sections a decoder gives, in order.
std::vector<pxsdp::ISdpMediaInfo*> SectionsOf(pxsdp::ISdpDecoder& d) {
  std::vector<pxsdp::ISdpMediaInfo*> sections;
  const uint32_t count = d.GetMediaCount();
  for (uint32_t i = 0; i < count; ++i) {
    if (pxsdp::ISdpMediaInfo* media = d.GetMediaAt(i)) sections.push_back(media);
  }
  return sections;
}

} // namespace

// The two descriptions are read side by side, a section at a time and an a=
// line at a time, so that the comparison holds no copy of either.
void NoteReadBack(pxsdp::ISdpDecoder& edited, const char* text, uint32_t length,
                  std::vector<std::string>& notes) {
  DecoderRef decoder = NewDecoder();
  if (!decoder->Parse(text, length)) {
    notes.push_back("the written text does not parse back");
    return;
  }
  ReadBackNotes n(notes);
  {
    const SessionInfo a = CollectSession(edited, false);
    const SessionInfo b = CollectSession(*decoder, false);
    n.Compare("session", "the version", std::to_string(a.version), std::to_string(b.version));
    // The writer always writes the s= and t= lines that RFC 8866 requires: a
    // description without a name (or with an empty one) gets "s= ", one
    // without a time "t=0 0". Neither is a loss.
    const bool unnamed = !a.name || a.name->empty();
    if (!unnamed || (b.name && !b.name->empty() && *b.name != " ")) {
      n.Compare("session", "the session name", Shown(a.name), Shown(b.name));
    }
    n.Compare("session", "the information", Shown(a.information), Shown(b.information));
    n.Compare("session", "the URI", Shown(a.uri), Shown(b.uri));
    n.Compare("session", "the e-mails", Joined(a.emails), Joined(b.emails));
    n.Compare("session", "the phones", Joined(a.phones), Joined(b.phones));
    n.Compare("session", "the connection", ConnectionText(a.connection),
              ConnectionText(b.connection));
    n.Compare("session", "the bandwidths", BandwidthsText(a.bandwidths),
              BandwidthsText(b.bandwidths));
    std::vector<TimeInfo> times = a.times;
    if (times.empty()) {
      times.emplace_back();
      times.back().start = 0;
      times.back().stop = 0;
    }
    n.Compare("session", "the times", TimesText(times), TimesText(b.times));
    n.Compare("session", "the key", KeyText(a.key), KeyText(b.key));
  }
  CompareAttributes(n, "session", PairTexts(edited), PairTexts(*decoder));
  const std::vector<pxsdp::ISdpMediaInfo*> before = SectionsOf(edited);
  const std::vector<pxsdp::ISdpMediaInfo*> after = SectionsOf(*decoder);
  n.Compare("session", "the number of media sections", std::to_string(before.size()),
            std::to_string(after.size()));
  for (size_t i = 0; i < before.size() && i < after.size(); ++i) {
    const MediaInfo x = CollectMediaValues(*before[i], static_cast<uint32_t>(i));
    const MediaInfo y = CollectMediaValues(*after[i], static_cast<uint32_t>(i));
    const std::string where = "media " + std::to_string(i);
    n.Compare(where, "the media type", std::to_string(x.mediaType), std::to_string(y.mediaType));
    n.Compare(where, "the port", std::to_string(x.port) + "/" + std::to_string(x.numPorts),
              std::to_string(y.port) + "/" + std::to_string(y.numPorts));
    n.Compare(where, "the protocol", Shown(x.protocol), Shown(y.protocol));
    n.Compare(where, "the formats", FormatsText(x.formatTexts), FormatsText(y.formatTexts));
    n.Compare(where, "the rtpmap entries", RtpMapsText(x.rtpMaps), RtpMapsText(y.rtpMaps));
    n.Compare(where, "the information", Shown(x.information), Shown(y.information));
    n.Compare(where, "the connection", ConnectionText(x.connection), ConnectionText(y.connection));
    n.Compare(where, "the bandwidths", BandwidthsText(x.bandwidths), BandwidthsText(y.bandwidths));
    n.Compare(where, "the key", KeyText(x.key), KeyText(y.key));
    CompareAttributes(n, where, PairTexts(*before[i]), PairTexts(*after[i]));
    if (x.codecConfig != y.codecConfig) {
      n.Compare(where, "the codec configuration", ConfigText(x.codecConfig) + " as parsed",
                ConfigText(y.codecConfig) + " of other bytes");
    }
  }
}

} // namespace pxtool
