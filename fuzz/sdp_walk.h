// Runs every query of a decoder, of each of its media sections and of each
// rtpmap entry, over every index that exists and one beyond, and checks what
// the interface promises about the answers: that a null output pointer gives
// the same code, that out-of-range calls leave their outputs untouched, that
// the "first" queries agree with index 0, that counts stay within what the
// text could hold. Every string handed out is read to its terminator and
// every buffer to its length, so a sanitizer sees any bad pointer.
//
// Header-only on purpose: the fuzz targets, the allocation sweep and the
// concurrency tests share it, and each of those builds it with its own flags.
// Optionally it appends a canonical dump of the answers, so that two walks of
// the same description can be compared.
#pragma once

#include <px_parser_sdp.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace pxfuzz {

using Plexwood::NetworkStreaming::ISdpDecoder;
using Plexwood::NetworkStreaming::ISdpMediaInfo;
using Plexwood::NetworkStreaming::ISdpMediaRtpMap;
using Plexwood::NetworkStreaming::SdpFreeFn;

// Queries a decoder and turns the answers into an optional text dump, a byte sum and at most one
// violation. Decoder is the entry for a held document and EmptyDecoder for a decoder without one.
// Decoder goes through the session values first, then through AllMedia to Media and RtpMap for the
// sections. Answers pass through Num, Text and Bytes, while Expect and Bounded record broken rules
// without throwing. Nothing is reset between calls, so a Walk used for a second description keeps
// the earlier violation and sum and appends to the same dump.
class Walk {
public:
  // out: where the dump goes (null: no dump). cap: the most entries any list
  // may have (a description of n bytes cannot hold more than n + 2 of
  // anything). freeFn: the free hook that matches the decoder's malloc, for
  // the offset arrays of GetRepeat.
  Walk(std::string* out, uint64_t cap, SdpFreeFn freeFn)
      : m_out(out), m_cap(cap), m_free(freeFn ? freeFn : &std::free) {}

  bool Ok() const { return m_violation.empty(); }
  const std::string& Violation() const { return m_violation; }
  // A byte sum of everything read, so the reads cannot be optimised away.
  uint64_t Touched() const { return m_touch; }

  // A decoder that holds no document must answer every default.
  void EmptyDecoder(ISdpDecoder* d) {
    Expect(d->GetVersion() == -1, "GetVersion default");
    Expect(!d->GetOriginUserName() && !d->GetOriginAddress() && !d->GetSessionName() &&
               !d->GetUri() && !d->GetInformation() && !d->GetBandwidthTypeName() &&
               !d->GetConnectionAddress() && !d->GetEmail(0) && !d->GetPhone(0) &&
               !d->GetKeyData() && !d->FindAttributeValue("a") && !d->GetMediaAt(0) &&
               !d->FindMediaByTrackId(0),
           "string and object defaults");
    Expect(d->GetOriginSessionId() == -1 && d->GetOriginSessionVersion() == -1, "origin defaults");
    Expect(d->GetOriginAddrType() == 0 && d->GetOriginNetType() == 0, "origin type defaults");
    Expect(d->GetBandwidthValue() == 0 && d->GetBandwidthType() == 0, "bandwidth defaults");
    Expect(d->GetBandwidthAt(0, nullptr, nullptr, nullptr) == -1, "GetBandwidthAt default");
    Expect(d->GetStartTime() == -1 && d->GetStopTime() == -1, "time defaults");
    int64_t a = 0, b = 0, c = 0;
    int64_t* offsets = nullptr;
    uint32_t count = 0;
    Expect(d->GetZoneAdjustment(0, 0, 0, &a, &b, &c) == -1, "GetZoneAdjustment default");
    Expect(d->GetRepeat(0, 0, &count, &a, &b, &offsets) == -1 && !offsets, "GetRepeat default");
    // These defaults differ from the origin's: address type 2 and net type 1 here, against 0 and 0
    // for the origin getters above.
    Expect(d->GetConnectionAddrType() == 2 && d->GetConnectionNetType() == 1 &&
               d->GetConnectionNumAddresses() == 0 && d->GetConnectionTtl() == 0,
           "connection defaults");
    Expect(d->GetMediaCount() == 0, "GetMediaCount default");
    const char* n = nullptr;
    const char* v = nullptr;
    Expect(d->GetAttributePair(0, 0, &n, &v) == -1 && d->GetAttributePairCount(0) == 0,
           "attribute defaults");
    Expect(d->GetKeyMethod() == 0, "GetKeyMethod default");
    Expect(!d->IsParsed(), "IsParsed without document");
    // The length starts at 7 rather than 0, so that an implementation writing 0 into it is noticed
    // as well.
    uint32_t len = 7;
    Expect(!d->GetSdpText(&len) && len == 7, "GetSdpText default");
  }

  // A decoder that holds a document (parsed or encoded).
  void Decoder(ISdpDecoder* d) {
    Expect(d->IsParsed(), "IsParsed with document");
    Num("v", d->GetVersion());
    Text("o.user", d->GetOriginUserName());
    Num("o.id", d->GetOriginSessionId());
    Num("o.ver", d->GetOriginSessionVersion());
    Text("o.addr", d->GetOriginAddress());
    Num("o.at", d->GetOriginAddrType());
    Num("o.nt", d->GetOriginNetType());
    Text("s", d->GetSessionName());
    Text("u", d->GetUri());
    Text("i", d->GetInformation());
    SessionBandwidths(d);
    Num("t.start", d->GetStartTime());
    Num("t.stop", d->GetStopTime());
    Times(d);
    Text("c.addr", d->GetConnectionAddress());
    Num("c.at", d->GetConnectionAddrType());
    Num("c.nt", d->GetConnectionNetType());
    Num("c.num", d->GetConnectionNumAddresses());
    Num("c.ttl", d->GetConnectionTtl());
    // The open-ended loops count in 64 bits and narrow the index just for the call, so the counter
    // cannot wrap to 0 and restart the list before Bounded ends it.
    for (uint64_t i = 0;; ++i) {
      if (!Bounded(i, "e= lines")) break;
      const char* e = d->GetEmail(static_cast<uint32_t>(i));
      if (!e) break;
      Text("e", e);
    }
    for (uint64_t i = 0;; ++i) {
      if (!Bounded(i, "p= lines")) break;
      const char* p = d->GetPhone(static_cast<uint32_t>(i));
      if (!p) break;
      Text("p", p);
    }
    SessionAttributes(d);
    Text("k.data", d->GetKeyData());
    Num("k.method", d->GetKeyMethod());
    // Without a length pointer the answer must be null even though a document is held, because the
    // caller could not know how far to read.
    Expect(!d->GetSdpText(nullptr), "GetSdpText(null)");
    uint32_t len = 0;
    const char* text = d->GetSdpText(&len);
    // The text is read by its reported length, not to a terminator. A null answer is accepted here
    // without a violation.
    if (text) Bytes("sdptext", reinterpret_cast<const uint8_t*>(text), len);
    AllMedia(d);
  }

  void Media(ISdpMediaInfo* m) {
    Num("m.type", m->GetMediaType());
    Num("m.transport", m->GetTransport());
    Num("m.profile", m->GetProfile());
    Num("m.lower", m->GetLowerTransport());
    Num("m.port", m->GetPort());
    Num("m.ports", m->GetNumPorts());
    Text("m.proto", m->GetProtocolText());
    const int32_t firstPt = m->GetFirstPayloadType();
    Num("m.firstpt", firstPt);
    uint64_t maps = 0;
    // When the loop ends, maps is the number of entries found, which the check after it uses to
    // tell a section without entries (first payload type 255) from one whose entry 0 must match.
    for (;; ++maps) {
      if (!Bounded(maps, "rtpmap entries")) break;
      ISdpMediaRtpMap* r = m->GetRtpMap(static_cast<uint32_t>(maps));
      if (!r) break;
      RtpMap(r);
      if (maps == 0) Expect(r->GetPayloadType() == firstPt, "GetFirstPayloadType vs entry 0");
    }
    if (maps == 0) Expect(firstPt == 255, "GetFirstPayloadType without entries");
    // Each format's token, and its number: the token's value when it is all
    // digits (saturated), -1 otherwise, never 0 for a token that is no number.
    const uint32_t formats = m->GetFormatCount();
    for (uint64_t i = 0; i < formats; ++i) {
      if (!Bounded(i, "formats")) break;
      const int32_t f = m->GetFormat(static_cast<uint32_t>(i));
      const char* token = m->GetFormatText(static_cast<uint32_t>(i));
      Num("m.fmt", f);
      Text("m.fmt.text", token);
      Expect(token && *token, "GetFormatText of a format");
      if (!token) continue;
      bool digits = true;
      int64_t value = 0;
      // Works out the expected number independently of the decoder. Growth stops once value
      // reaches 2147483647, so a long digit string cannot overflow 64 bits: "4294967296" goes from
      // 429496729 to 4294967296 and is then clamped to 2147483647. "96" gives 96, and "9x" clears
      // digits for good, so -1 is expected.
      for (const char* p = token; *p; ++p) {
        digits = digits && *p >= '0' && *p <= '9';
        if (digits && value < 2147483647) value = value * 10 + (*p - '0');
      }
      if (value > 2147483647) value = 2147483647;
      Expect(f == (digits ? value : -1), "GetFormat vs its token");
    }
    // The first index past the end has its own answers, 255 as the number and null as the token,
    // so 255 here cannot be confused with the -1 of a token that is no number.
    Expect(m->GetFormat(formats) == 255, "GetFormat past the formats");
    Expect(m->GetFormatText(formats) == nullptr, "GetFormatText past the formats");
    Num("m.track", m->GetTrackId());
    Text("m.i", m->GetInformation());
    // The sentinel is compared by address, not by content, so a write of some other pointer shows.
    // The -77 in method does the same for the number.
    const char* const kSentinel = "sentinel";
    const char* keyData = kSentinel;
    int32_t method = -77;
    const int32_t key = m->GetKey(&keyData, &method);
    if (key == 0) {
      Text("m.k.data", keyData);
      Num("m.k.method", method);
    } else {
      Expect(key == -1 && keyData == kSentinel && method == -77, "GetKey without key");
    }
    MediaBandwidths(m);
    Num("m.c.num", m->GetConnectionNumAddresses());
    Num("m.c.ttl", m->GetConnectionTtl());
    Text("m.c.addr", m->GetConnectionAddress());
    Num("m.c.at", m->GetConnectionAddrType());
    Num("m.c.nt", m->GetConnectionNetType());
    MediaAttributes(m);
    Num("m.enc", m->GetEncodingId());
    const char* rtpmapText = m->GetRtpMapText();
    Text("m.rtpmap", rtpmapText);
    // Compares pointers: both queries must hand out the very same string, or both null, not merely
    // equal text.
    Expect(rtpmapText == m->FindAttribute("rtpmap"), "GetRtpMapText vs FindAttribute");
    // The length must be written whether or not there is a config, so the start value marks "never
    // written". The test before Bytes repeats that check, since a recorded violation does not stop
    // the walk and Bytes would otherwise read billions of bytes.
    uint32_t configLen = 0xdeadbeefu;
    const uint8_t* config = m->GetCodecConfig(&configLen);
    Expect(configLen != 0xdeadbeefu, "GetCodecConfig sets the length");
    Expect(configLen == 0 || config, "GetCodecConfig bytes");
    if (config && configLen != 0xdeadbeefu) Bytes("m.config", config, configLen);
  }

  void RtpMap(ISdpMediaRtpMap* r) {
    Num("r.enc", r->GetEncodingId());
    Num("r.pt", r->GetPayloadType());
    Num("r.clock", r->GetClockRate());
    const int32_t ch = r->GetChannels();
    Expect(ch >= 0 && ch <= 255, "GetChannels range");
    Num("r.ch", ch);
  }

private:
  // Keeps the first failure and drops later ones, which are often consequences of it. The walk
  // goes on afterwards, so code that would use a bad answer needs its own guard after the Expect.
  void Expect(bool ok, const char* what) {
    if (!ok && m_violation.empty()) m_violation = what;
  }
  // Index m_cap itself is allowed, because a full list needs one more query to report its end.
  // With a cap of 10, a list of 10 entries ends at index 10, while a longer one reaches index 11,
  // which records the violation and stops the loop.
  bool Bounded(uint64_t i, const char* what) {
    if (i <= m_cap) return true;
    Expect(false, what);
    return false;
  }
  void Num(const char* key, int64_t v) {
    if (!m_out) return;
    char line[64];
    std::snprintf(line, sizeof line, "%s=%" PRId64 "\n", key, v);
    m_out->append(line);
  }
  // Null and empty stay distinct in the dump: null gives "key null" and an empty string "key=[]".
  // The string is read to its terminator even when no dump is wanted.
  void Text(const char* key, const char* s) {
    if (!s) {
      if (m_out) m_out->append(key).append(" null\n");
      return;
    }
    const size_t n = std::strlen(s);
    for (size_t i = 0; i < n; ++i)
      m_touch += static_cast<unsigned char>(s[i]);
    if (m_out) m_out->append(key).append("=[").append(s, n).append("]\n");
  }
  void Bytes(const char* key, const uint8_t* p, uint32_t n) {
    // The sum depends on byte order, so swapped bytes change the dump: 1, 2 gives 133 and 2, 1
    // gives 263. It wraps modulo 2^64, which is well defined for unsigned values. With n at 0, p
    // is not read and may be null.
    uint64_t sum = 0;
    for (uint32_t i = 0; i < n; ++i)
      sum = sum * 131 + p[i];
    m_touch += sum;
    if (!m_out) return;
    char line[96];
    std::snprintf(line, sizeof line, "%s=%u/%016" PRIx64 "\n", key, n, sum);
    m_out->append(line);
  }

  void SessionBandwidths(ISdpDecoder* d) {
    Text("b.name", d->GetBandwidthTypeName());
    const int32_t firstValue = d->GetBandwidthValue();
    const int32_t firstType = d->GetBandwidthType();
    Num("b.value", firstValue);
    Num("b.type", firstType);
    for (uint64_t i = 0;; ++i) {
      if (!Bounded(i, "session b= lines")) break;
      int32_t value = -77, type = -77;
      const char* const kSentinel = "sentinel";
      const char* name = kSentinel;
      const uint32_t index = static_cast<uint32_t>(i);
      const int32_t r = d->GetBandwidthAt(index, &value, &type, &name);
      // The same index is asked again with all outputs null, which must neither crash nor change
      // the code, both in range and past the end.
      Expect(r == d->GetBandwidthAt(index, nullptr, nullptr, nullptr), "GetBandwidthAt(null)");
      if (r != 0) {
        Expect(r == -1 && value == -77 && type == -77 && name == kSentinel,
               "GetBandwidthAt out of range");
        if (i == 0) Expect(firstValue == 0 && firstType == 0, "first bandwidth without b=");
        break;
      }
      if (i == 0) Expect(value == firstValue && type == firstType, "first bandwidth vs index 0");
      Num("b.at.value", value);
      Num("b.at.type", type);
      Text("b.at.name", name);
    }
  }

  void Times(ISdpDecoder* d) {
    for (uint64_t t = 0;; ++t) {
      if (!Bounded(t, "t= lines")) break;
      const uint32_t ti = static_cast<uint32_t>(t);
      uint32_t count = 0;
      int64_t duration = 0, interval = 0;
      int64_t* offsets = nullptr;
      // Repeat 0 is asked just to learn whether this t= line exists: -2 means the time index is
      // past the end. A line without r= lines answers with another code and is still walked. On
      // success the call hands over an array, so it is freed even though its values are not used.
      int32_t r = d->GetRepeat(ti, 0, &count, &duration, &interval, &offsets);
      if (r == 0) m_free(offsets);
      if (r == -2) {
        int64_t a = 0, b = 0, c = 0;
        Expect(d->GetZoneAdjustment(ti, 0, 0, &a, &b, &c) == -1, "zone beyond the t= lines");
        break;
      }
      Num("t", static_cast<int64_t>(t));
      for (uint64_t ri = 0;; ++ri) {
        if (!Bounded(ri, "r= lines")) break;
        // Both outputs are reset on each round. The pointer of the previous round has been freed,
        // and a leftover value would make the -4 check, which wants a null array and a count of 0,
        // judge stale data.
        offsets = nullptr;
        count = 0xdeadbeefu;
        r = d->GetRepeat(ti, static_cast<uint32_t>(ri), &count, &duration, &interval, &offsets);
        if (r == -3) break;
        if (r == -4) {
          Expect(!offsets && count == 0, "GetRepeat without array");
          continue;
        }
        Expect(r == 0, "GetRepeat code");
        if (r != 0) break;
        Expect(count <= m_cap && (count == 0 || offsets), "GetRepeat offsets");
        Num("r.dur", duration);
        Num("r.int", interval);
        for (uint32_t k = 0; offsets && k < count && k <= m_cap; ++k)
          Num("r.off", offsets[k]);
        m_free(offsets);
      }
      for (uint64_t z = 0;; ++z) {
        if (!Bounded(z, "z= lines")) break;
        bool zonesDone = false;
        for (uint64_t a = 0;; ++a) {
          if (!Bounded(a, "z= adjustments")) break;
          int64_t time = 0, offset = 0, adjusted = 0;
          r = d->GetZoneAdjustment(ti, static_cast<uint32_t>(z), static_cast<uint32_t>(a), &time,
                                   &offset, &adjusted);
          // -2 means the z= index is past the end and finishes the outer loop too, while -3 ends
          // just the adjustments of this z= line.
          if (r == -2) zonesDone = true;
          if (r != 0) {
            Expect(r == -2 || r == -3, "GetZoneAdjustment code");
            break;
          }
          // time + offset, saturated at the 64-bit limits.
          int64_t sum = 0;
          // An addition overflows only when both operands have the same sign, so the sign of
          // offset tells which limit applies: INT64_MAX plus 1 is expected as INT64_MAX.
          if (__builtin_add_overflow(time, offset, &sum)) sum = offset > 0 ? INT64_MAX : INT64_MIN;
          Expect(adjusted == sum, "adjusted time is time + offset");
          Num("z.time", time);
          Num("z.off", offset);
        }
        // The Ok() test ends the outer loop after an unexpected code or a breached cap, which
        // would otherwise repeat for further z= indexes. It looks at the whole walk, so after any
        // earlier violation just one z= index is tried.
        if (zonesDone || !Ok()) break;
      }
    }
  }

  void SessionAttributes(ISdpDecoder* d) {
    std::vector<std::string> names;
    for (uint64_t f = 0;; ++f) {
      if (!Bounded(f, "session a= lines")) break;
      const uint32_t fi = static_cast<uint32_t>(f);
      const int32_t count = d->GetAttributePairCount(fi);
      if (count == -1) break;
      Expect(count >= 0 && static_cast<uint64_t>(count) <= m_cap, "GetAttributePairCount");
      if (count < 0) break;
      Num("a.pairs", count);
      // Runs one step past the last pair on purpose, so a line with 0 pairs still gets its
      // out-of-range query.
      for (int32_t p = 0; p <= count; ++p) {
        const char* name = nullptr;
        const char* value = nullptr;
        const int32_t r = d->GetAttributePair(fi, static_cast<uint32_t>(p), &name, &value);
        if (p == count) {
          Expect(r == -1, "GetAttributePair beyond the pairs");
          break;
        }
        Expect(r == 0 && name, "GetAttributePair");
        if (r != 0 || !name) break;
        Text("a.name", name);
        Text("a.value", value);
        // Limits the lookups by found names to 16, duplicates included, so a description with very
        // many attributes does not make the walk quadratic.
        if (names.size() < 16) names.emplace_back(name);
      }
    }
    for (const char* q : {"rtpmap", "control", "range", "tool", "", "X"})
      Text("a.find", d->FindAttributeValue(q));
    for (const std::string& n : names)
      Text("a.find", d->FindAttributeValue(n.c_str()));
  }

  void AllMedia(ISdpDecoder* d) {
    const uint32_t count = d->GetMediaCount();
    Num("media", count);
    Expect(count <= m_cap, "GetMediaCount");
    // Returns before the loop, which would otherwise trust a count already found to be too large.
    if (count > m_cap) return;
    std::vector<int32_t> tracks;
    for (uint32_t i = 0; i < count; ++i) {
      ISdpMediaInfo* m = d->GetMediaAt(i);
      Expect(m != nullptr, "GetMediaAt in range");
      if (!m) return;
      Media(m);
      tracks.push_back(m->GetTrackId());
    }
    Expect(d->GetMediaAt(count) == nullptr, "GetMediaAt beyond");
    for (uint32_t i = 0; i < count; ++i) {
      uint32_t first = 0;
      // Finds the first section with the same track id, as sections may share one. With ids 1, 2,
      // 1 the lookup made for the third section must return the first. The search needs no bound,
      // since it stops at i at the latest.
      while (tracks[first] != tracks[i])
        ++first;
      Expect(d->FindMediaByTrackId(tracks[i]) == d->GetMediaAt(first), "FindMediaByTrackId");
    }
  }

  void MediaBandwidths(ISdpMediaInfo* m) {
    const char* const kSentinel = "sentinel";
    int32_t fv = -77, ft = -77, v0 = -77, t0 = -77;
    const char* fn = kSentinel;
    const char* n0 = kSentinel;
    const int32_t first = m->GetFirstBandwidth(&fv, &ft, &fn);
    const int32_t zero = m->GetBandwidth(0, &v0, &t0, &n0);
    // Also holds for a section without b= lines: both calls must then fail with the same code and
    // leave the sentinels alone.
    Expect(first == zero && fv == v0 && ft == t0 && fn == n0, "GetFirstBandwidth vs index 0");
    for (uint64_t i = 0;; ++i) {
      if (!Bounded(i, "media b= lines")) break;
      int32_t value = -77, type = -77;
      const char* name = kSentinel;
      const int32_t r = m->GetBandwidth(static_cast<uint32_t>(i), &value, &type, &name);
      if (r != 0) {
        Expect(r == -1 && value == -77 && type == -77 && name == kSentinel,
               "GetBandwidth out of range");
        break;
      }
      Num("m.b.value", value);
      Num("m.b.type", type);
      Text("m.b.name", name);
    }
  }

  void MediaAttributes(ISdpMediaInfo* m) {
    std::vector<std::string> names;
    for (uint64_t f = 0;; ++f) {
      if (!Bounded(f, "media a= lines")) break;
      const uint32_t fi = static_cast<uint32_t>(f);
      const int32_t count = m->GetAttributePairCount(fi);
      if (count == -1) break;
      Expect(count >= 0 && static_cast<uint64_t>(count) <= m_cap, "media GetAttributePairCount");
      if (count < 0) break;
      Num("m.a.pairs", count);
      for (int32_t p = 0; p <= count; ++p) {
        const char* const kSentinel = "sentinel";
        const char* name = kSentinel;
        const char* value = kSentinel;
        const int32_t r = m->GetAttributePair(fi, static_cast<uint32_t>(p), &name, &value);
        if (p == count) {
          // Stricter than the session counterpart: past the last pair, the name and value outputs
          // must also be left untouched.
          Expect(r == -1 && name == kSentinel && value == kSentinel,
                 "media GetAttributePair beyond the pairs");
          break;
        }
        Expect(r == 0 && name && name != kSentinel, "media GetAttributePair");
        if (r != 0 || !name || name == kSentinel) break;
        Text("m.a.name", name);
        Text("m.a.value", value);
        if (names.size() < 16) names.emplace_back(name);
      }
    }
    for (const char* q : {"rtpmap", "fmtp", "control", "config", "framerate", ""})
      Text("m.a.find", m->FindAttribute(q));
    for (const std::string& n : names)
      Text("m.a.find", m->FindAttribute(n.c_str()));
  }

  // Not owned: the string must outlive the walk. Null turns the dump off, but the reads and checks
  // still take place.
  std::string* m_out;
  uint64_t m_cap;
  SdpFreeFn m_free;
  std::string m_violation;
  uint64_t m_touch = 0;
};

} // namespace pxfuzz
