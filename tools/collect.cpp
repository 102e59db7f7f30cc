/*
 * Copies what a decoder's queries answer into the plain structs of the description model.
 * CollectDescription takes the session first, then the media sections, then the warnings. Session
 * and sections share the templates that turn queries by index into lists, and WalkAttributes is
 * the one loop behind both the collecting and the ForEach functions, so both ways read a= lines
 * alike. No state is kept here between calls: it is in the decoder or in the struct that is
 * returned.
 */
#include "collect.h"

#include "tool_error.h"

#include <cstdlib>
#include <strings.h>

namespace pxtool {
namespace {

// Null becomes nullopt while an empty string stays a present, empty text, so that the model can
// tell an absent field from a blank one.
OptText Text(const char* text) {
  if (!text) return std::nullopt;
  return std::string(text);
}

// Reads b= lines by index until the query answers -1.
template <typename GetFn> std::vector<BandwidthInfo> CollectBandwidths(GetFn get) {
  std::vector<BandwidthInfo> list;
  for (uint32_t i = 0;; ++i) {
    BandwidthInfo b;
    const char* name = nullptr;
    if (get(i, &b.value, &b.type, &name) != 0) break;
    b.name = Text(name);
    list.push_back(b);
  }
  return list;
}

// Walks one list of a= lines, one line at a time; get(field, pair, &name,
// &value), count(field), each(line).
template <typename CountFn, typename PairFn, typename LineFn>
void WalkAttributes(CountFn count, PairFn get, LineFn each) {
  // One vector serves for all lines and is emptied for the next one, so a callback must copy
  // whatever it wants to keep.
  AttributeLine line;
  for (uint32_t f = 0;; ++f) {
    int32_t pairs = count(f);
    // Only a negative count ends the list. A count of 0 is a line without pairs, and it is still
    // handed on, as an empty line.
    if (pairs < 0) break;
    line.clear();
    for (int32_t p = 0; p < pairs; ++p) {
      const char* name = nullptr;
      const char* value = nullptr;
      // A failing pair ends its own line and not the walk: with a count of 3 and a failure at p =
      // 1, the callback gets a line of one pair.
      if (get(f, static_cast<uint32_t>(p), &name, &value) != 0) break;
      line.push_back({name ? name : "", Text(value)});
    }
    each(line);
  }
}

template <typename CountFn, typename PairFn>
std::vector<AttributeLine> CollectAttributes(CountFn count, PairFn get, bool rtpMapsOnly = false) {
  std::vector<AttributeLine> lines;
  WalkAttributes(count, get, [&](const AttributeLine& line) {
    // The copy is needed because the walk reuses its line. With rtpMapsOnly, positions in the
    // result no longer match the decoder's field numbers.
    if (!rtpMapsOnly || LineNamesRtpMap(line)) lines.push_back(line);
  });
  return lines;
}

} // namespace

SessionInfo CollectSession(pxsdp::ISdpDecoder& d, bool attributes) {
  SessionInfo s;
  s.version = d.GetVersion();

  OriginInfo origin;
  origin.userName = Text(d.GetOriginUserName());
  origin.sessionId = d.GetOriginSessionId();
  origin.sessionVersion = d.GetOriginSessionVersion();
  origin.netType = d.GetOriginNetType();
  origin.addrType = d.GetOriginAddrType();
  origin.address = Text(d.GetOriginAddress());
  // Without an o= line the queries give their defaults: -1 ids, no texts.
  if (origin.userName || origin.address || origin.sessionId != -1 || origin.sessionVersion != -1) {
    s.origin = origin;
  }

  s.name = Text(d.GetSessionName());
  s.information = Text(d.GetInformation());
  s.uri = Text(d.GetUri());
  for (uint32_t i = 0; const char* e = d.GetEmail(i); ++i)
    s.emails.emplace_back(e);
  for (uint32_t i = 0; const char* p = d.GetPhone(i); ++i)
    s.phones.emplace_back(p);

  // Filled first and judged afterwards. The test looks at the address and the two types only, so a
  // ttl or an address count alone does not make a connection.
  ConnectionInfo c;
  c.netType = d.GetConnectionNetType();
  c.addrType = d.GetConnectionAddrType();
  c.address = Text(d.GetConnectionAddress());
  c.ttl = d.GetConnectionTtl();
  c.numAddresses = d.GetConnectionNumAddresses();
  // No c= line reads as network type 1, address type 2 and no address.
  if (c.address || c.netType != 1 || c.addrType != 2) s.connection = c;

  s.bandwidths = CollectBandwidths([&d](uint32_t i, int32_t* v, int32_t* t, const char** n) {
    return d.GetBandwidthAt(i, v, t, n);
  });

  // The number of t= lines is not reported as such: GetRepeat answers -2 for
  // a time index beyond them (and -3 for a repeat index beyond a t= line's
  // r= lines).
  for (uint32_t t = 0;; ++t) {
    TimeInfo time;
    // Tells whether t names a t= line at all. A t= line with two r= lines answers 0, 0, -3 and is
    // kept with two repeats; one without r= lines answers -3 at once and is kept with none; -2
    // leaves this false and ends the outer loop.
    bool exists = false;
    for (uint32_t r = 0;; ++r) {
      RepeatInfo repeat;
      uint32_t count = 0;
      int64_t* offsets = nullptr;
      int32_t rc =
          d.GetRepeat(t, r, &count, &repeat.activeDuration, &repeat.repeatInterval, &offsets);
      // Must come before the general test for nonzero, which would take -4 for the end of the list
      // and pass off a shortened description as a whole one.
      if (rc == -4) throw ToolError(kExitUsage, "the library could not allocate repeat offsets");
      if (rc != 0) {
        // Only -3 confirms the t= line. Any other code ends the list of times and drops this
        // entry, repeats already read included.
        exists = rc == -3;
        break;
      }
      exists = true;
      // The offsets are copied out before the array is freed. A null array leaves the vector
      // empty, and free accepts null.
      if (offsets) repeat.offsets.assign(offsets, offsets + count);
      // The array comes from the decoder's malloc: the standard one, as the
      // tool passes no resource callback.
      std::free(offsets);
      time.repeats.push_back(repeat);
    }
    if (!exists) break;
    for (uint32_t z = 0;; ++z) {
      // The same scheme one level down: -3 means that a has passed the last adjustment of z= line
      // z, which is then stored. A line with two adjustments answers 0, 0, -3. Any other code ends
      // the z= lines, and this vector is dropped.
      std::vector<ZoneAdjustmentInfo> zone;
      int32_t rc = 0;
      for (uint32_t a = 0;; ++a) {
        ZoneAdjustmentInfo adj;
        rc = d.GetZoneAdjustment(t, z, a, &adj.time, &adj.offset, &adj.adjustedTime);
        if (rc != 0) break;
        zone.push_back(adj);
      }
      if (rc != -3) break; // -2: no further z= line
      time.zones.push_back(zone);
    }
    if (t == 0) {
      time.start = d.GetStartTime();
      time.stop = d.GetStopTime();
    }
    s.times.push_back(time);
  }

  // Here the data decides: a method without key data gives no key. In CollectSection the return
  // code of GetKey decides, and a key there may have no data.
  if (const char* keyData = d.GetKeyData()) s.key = KeyInfo{d.GetKeyMethod(), std::string(keyData)};

  if (!attributes) return s;
  s.attributes = CollectAttributes([&d](uint32_t f) { return d.GetAttributePairCount(f); },
                                   [&d](uint32_t f, uint32_t p, const char** n, const char** v) {
                                     return d.GetAttributePair(f, p, n, v);
                                   });
  return s;
}

namespace {

// How many of a section's a= lines CollectSection copies. It joins the bool of CollectMedia with
// the third choice, none, that CollectMediaValues needs.
enum class MediaLines { kAll, kRtpMapOnly, kNone };

// The index is only recorded, not used to look anything up, so the caller must pass the position
// at which it got the section.
MediaInfo CollectSection(pxsdp::ISdpMediaInfo& m, uint32_t index, MediaLines lines) {
  MediaInfo info;
  info.index = index;
  info.mediaType = m.GetMediaType();
  info.port = m.GetPort();
  info.numPorts = m.GetNumPorts();
  info.protocol = Text(m.GetProtocolText());
  info.transport = m.GetTransport();
  info.profile = m.GetProfile();
  info.lowerTransport = m.GetLowerTransport();
  for (uint32_t i = 0; i < m.GetFormatCount(); ++i) {
    // Both vectors grow by one in each round, a null text being stored as an empty string, so that
    // the same index names the same token in both.
    info.formats.push_back(m.GetFormat(i));
    const char* text = m.GetFormatText(i);
    info.formatTexts.push_back(text ? text : "");
  }
  info.firstPayloadType = m.GetFirstPayloadType();
  info.rtpMapText = Text(m.GetRtpMapText());
  for (uint32_t i = 0; pxsdp::ISdpMediaRtpMap* map = m.GetRtpMap(i); ++i) {
    info.rtpMaps.push_back(
        {map->GetPayloadType(), map->GetEncodingId(), map->GetClockRate(), map->GetChannels()});
  }
  info.information = Text(m.GetInformation());

  // A section without c= line answers -1 for both numbers.
  if (m.GetConnectionTtl() != -1 || m.GetConnectionNumAddresses() != -1 ||
      m.GetConnectionAddress()) {
    ConnectionInfo c;
    c.netType = m.GetConnectionNetType();
    c.addrType = m.GetConnectionAddrType();
    c.address = Text(m.GetConnectionAddress());
    c.ttl = m.GetConnectionTtl();
    c.numAddresses = m.GetConnectionNumAddresses();
    info.connection = c;
  }
  info.bandwidths = CollectBandwidths([&m](uint32_t i, int32_t* v, int32_t* t, const char** n) {
    return m.GetBandwidth(i, v, t, n);
  });

  const char* keyData = nullptr;
  int32_t method = 0;
  if (m.GetKey(&keyData, &method) == 0) info.key = KeyInfo{method, Text(keyData)};

  if (lines != MediaLines::kNone) {
    info.attributes =
        CollectAttributes([&m](uint32_t f) { return m.GetAttributePairCount(f); },
                          [&m](uint32_t f, uint32_t p, const char** n, const char** v) {
                            return m.GetAttributePair(f, p, n, v);
                          },
                          lines == MediaLines::kRtpMapOnly);
  }
  info.trackId = m.GetTrackId();
  info.encodingId = m.GetEncodingId();
  uint32_t length = 0;
  const uint8_t* config = m.GetCodecConfig(&length);
  // The bytes belong to the library and are copied. An empty vector stands for no configuration,
  // whether the pointer was null or the length 0.
  if (config && length > 0) info.codecConfig.assign(config, config + length);
  return info;
}

} // namespace

MediaInfo CollectMedia(pxsdp::ISdpMediaInfo& m, uint32_t index, bool rtpMapLinesOnly) {
  return CollectSection(m, index, rtpMapLinesOnly ? MediaLines::kRtpMapOnly : MediaLines::kAll);
}

MediaInfo CollectMediaValues(pxsdp::ISdpMediaInfo& m, uint32_t index) {
  return CollectSection(m, index, MediaLines::kNone);
}

// A line without pairs answers false, so CollectAttributes leaves it out when only rtpmap lines
// are wanted.
bool LineNamesRtpMap(const AttributeLine& line) {
  for (const AttributePairInfo& pair : line) {
    if (PairNamesRtpMap(pair.name)) return true;
  }
  return false;
}

bool PairNamesRtpMap(const std::string& name) {
  // Only as many characters as the name has are compared, which is what lets a beginning match:
  // "RTP" compares 3 and matches, the empty name compares none and matches, and "rtpmaps" with its
  // 7 fails the size test.
  return name.size() <= 6 && strncasecmp(name.c_str(), "rtpmap", name.size()) == 0;
}

// The callback returns nothing, so it can end the walk early only by throwing. The same holds for
// ForEachMediaAttribute.
void ForEachSessionAttribute(pxsdp::ISdpDecoder& d, const AttributeLineFn& each) {
  WalkAttributes([&d](uint32_t f) { return d.GetAttributePairCount(f); },
                 [&d](uint32_t f, uint32_t p, const char** n, const char** v) {
                   return d.GetAttributePair(f, p, n, v);
                 },
                 each);
}

void ForEachMediaAttribute(pxsdp::ISdpMediaInfo& m, const AttributeLineFn& each) {
  WalkAttributes([&m](uint32_t f) { return m.GetAttributePairCount(f); },
                 [&m](uint32_t f, uint32_t p, const char** n, const char** v) {
                   return m.GetAttributePair(f, p, n, v);
                 },
                 each);
}

DescriptionInfo CollectDescription(pxsdp::ISdpDecoder& decoder, bool streaming) {
  DescriptionInfo description;
  description.session = CollectSession(decoder, !streaming);
  uint32_t count = streaming ? 0 : decoder.GetMediaCount();
  for (uint32_t i = 0; i < count; ++i) {
    // A null section is skipped but keeps its number, so MediaInfo::index is the decoder's
    // position and can differ from the place in the media vector.
    if (pxsdp::ISdpMediaInfo* media = decoder.GetMediaAt(i)) {
      description.media.push_back(CollectMedia(*media, i));
    }
  }
  description.tolerant = decoder.IsTolerant();
  description.warnings = CollectWarnings(decoder);
  return description;
}

} // namespace pxtool
