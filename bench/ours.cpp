/*
 * Drives the library through its public interfaces: it makes decoders and encoders on the counting
 * hooks and folds what they answer into one checksum. ReadEverything threads a running value h
 * through the session's queries and then through ReadSection for each non-null media section, so
 * the order of the calls is part of the result. BuildEncoder works the other way round, filling an
 * encoder by parsing text on the decoder that Encode returns. Objects from NewDecoder, NewEncoder
 * and BuildEncoder are owned by the caller, who ends them with Release.
 */
#include "ours.h"

#include "host_hooks.h"
#include "read_mix.h"

#include <cstdio>
#include <cstring>

// Weak references: a missing factory reads as null instead of failing the link.
#pragma weak GetSdpDecoderInterface
#pragma weak GetSdpEncoderInterface

namespace pxbench {
namespace {

// Enough indexes to walk any list of the corpus without an endless loop on
// an answer that never says "out of range".
constexpr uint32_t kMaxIndex = 1u << 20;

// Folds one media section into h and returns the new value, which the caller must carry on. Lists
// without a count are walked until their query signals the end: a null entry, a nonzero result or
// a negative count, depending on the query.
uint64_t ReadSection(sdp::ISdpMediaInfo* m, uint64_t h) {
  h = Mix(h, static_cast<uint64_t>(m->GetMediaType()));
  h = Mix(h, static_cast<uint64_t>(m->GetTransport()));
  h = Mix(h, static_cast<uint64_t>(m->GetProfile()));
  h = Mix(h, static_cast<uint64_t>(m->GetLowerTransport()));
  h = Mix(h, static_cast<uint64_t>(m->GetPort()));
  h = Mix(h, static_cast<uint64_t>(m->GetNumPorts()));
  h = Mix(h, static_cast<uint64_t>(m->GetFirstPayloadType()));
  h = MixText(h, m->GetProtocolText());
  for (uint32_t i = 0; i < kMaxIndex; ++i) {
    sdp::ISdpMediaRtpMap* r = m->GetRtpMap(i);
    if (!r) break;
    h = Mix(h, static_cast<uint64_t>(r->GetEncodingId()));
    h = Mix(h, static_cast<uint64_t>(r->GetPayloadType()));
    h = Mix(h, static_cast<uint64_t>(r->GetClockRate()));
    h = Mix(h, static_cast<uint64_t>(r->GetChannels()));
  }
  // Formats come with a count, so this loop needs no kMaxIndex bound.
  const uint32_t formats = m->GetFormatCount();
  for (uint32_t i = 0; i < formats; ++i) {
    h = Mix(h, static_cast<uint64_t>(m->GetFormat(i)));
    h = MixText(h, m->GetFormatText(i));
  }
  h = Mix(h, static_cast<uint64_t>(m->GetTrackId()));
  h = MixText(h, m->GetInformation());
  const char* keyData = nullptr;
  int32_t method = 0;
  // Key and bandwidth queries return 0 on success; on another result the outputs are not used and
  // h stays as it was.
  if (m->GetKey(&keyData, &method) == 0) h = MixText(Mix(h, method), keyData);
  int32_t value = 0, type = 0;
  const char* typeName = nullptr;
  if (m->GetFirstBandwidth(&value, &type, &typeName) == 0) h = Mix(h, value + type);
  for (uint32_t i = 0; i < kMaxIndex; ++i) {
    if (m->GetBandwidth(i, &value, &type, &typeName) != 0) break;
    h = MixText(Mix(h, value + type), typeName);
  }
  h = Mix(h, static_cast<uint64_t>(m->GetConnectionNumAddresses()));
  h = Mix(h, static_cast<uint64_t>(m->GetConnectionTtl()));
  h = MixText(h, m->GetConnectionAddress());
  h = Mix(h, static_cast<uint64_t>(m->GetConnectionAddrType()));
  h = Mix(h, static_cast<uint64_t>(m->GetConnectionNetType()));
  for (uint32_t f = 0; f < kMaxIndex; ++f) {
    // A count of 0 is an empty entry and the walk goes on; a negative count ends it.
    const int32_t pairs = m->GetAttributePairCount(f);
    if (pairs < 0) break;
    for (int32_t p = 0; p < pairs; ++p) {
      const char* name = nullptr;
      const char* val = nullptr;
      if (m->GetAttributePair(f, static_cast<uint32_t>(p), &name, &val) == 0) {
        h = MixText(MixText(h, name), val);
      }
    }
  }
  h = MixText(h, m->FindAttribute("control"));
  h = MixText(h, m->FindAttribute("fmtp"));
  h = Mix(h, static_cast<uint64_t>(m->GetEncodingId()));
  h = MixText(h, m->GetRtpMapText());
  uint32_t configLen = 0;
  // The call fills configLen, so it stands in its own statement before the length is used. The
  // first byte is touched only when there is one: 22 bytes starting with 1 mix in 23.
  const uint8_t* config = m->GetCodecConfig(&configLen);
  h = Mix(h, configLen + (config && configLen ? config[0] : 0u));
  return h;
}

} // namespace

std::string LibraryVersion() {
  void* api = GetSdpGetAPIExt(1);
  if (!api) return "?";
  char text[16] = {};
  if (reinterpret_cast<sdp::SdpQueryModuleInfoFn>(api)(4, text) != 0) return "?";
  // At most 12 characters of the zero-filled buffer are taken, so the answer needs no terminator
  // within those 12.
  return std::string(text, strnlen(text, 12));
}

// A weak function that the linker did not find has a null address; calling it would crash, so
// NewDecoder and NewEncoder ask here first.
bool HaveDecoder() { return &GetSdpDecoderInterface != nullptr; }
bool HaveEncoder() { return &GetSdpEncoderInterface != nullptr; }

sdp::ISdpDecoder* NewDecoder() {
  return HaveDecoder() ? GetSdpDecoderInterface(&CountingGetRc) : nullptr;
}

sdp::ISdpEncoder* NewEncoder() {
  return HaveEncoder() ? GetSdpEncoderInterface(&CountingGetRc) : nullptr;
}

uint64_t ReadEverything(sdp::ISdpDecoder* d) {
  uint64_t h = kMixSeed;
  h = Mix(h, static_cast<uint64_t>(d->GetVersion()));
  h = MixText(h, d->GetOriginUserName());
  h = Mix(h, static_cast<uint64_t>(d->GetOriginSessionId()));
  h = Mix(h, static_cast<uint64_t>(d->GetOriginSessionVersion()));
  h = MixText(h, d->GetOriginAddress());
  h = Mix(h, static_cast<uint64_t>(d->GetOriginAddrType()));
  h = Mix(h, static_cast<uint64_t>(d->GetOriginNetType()));
  h = MixText(h, d->GetSessionName());
  h = MixText(h, d->GetUri());
  h = MixText(h, d->GetInformation());
  h = MixText(h, d->GetBandwidthTypeName());
  h = Mix(h, static_cast<uint64_t>(d->GetBandwidthValue()));
  h = Mix(h, static_cast<uint64_t>(d->GetBandwidthType()));
  for (uint32_t i = 0; i < kMaxIndex; ++i) {
    int32_t value = 0, type = 0;
    const char* typeName = nullptr;
    if (d->GetBandwidthAt(i, &value, &type, &typeName) != 0) break;
    h = MixText(Mix(h, value + type), typeName);
  }
  h = Mix(h, static_cast<uint64_t>(d->GetStartTime()));
  h = Mix(h, static_cast<uint64_t>(d->GetStopTime()));
  for (uint32_t t = 0; t < kMaxIndex; ++t) {
    // zone adjustments: -1 means no time description at t, -2 (or -4) no
    // further zone, -3 no further adjustment of this zone
    int32_t r = 0;
    // r outlives both inner loops, because its last value steers the outer ones. With one zone of
    // two adjustments the calls give 0, 0, -3, then -2 for the next zone, which ends the zones and
    // leaves the repeats to be read.
    for (uint32_t z = 0; z < kMaxIndex; ++z) {
      for (uint32_t a = 0; a < kMaxIndex; ++a) {
        int64_t time = 0, offset = 0, adjusted = 0;
        r = d->GetZoneAdjustment(t, z, a, &time, &offset, &adjusted);
        if (r != 0) break;
        h = Mix(h, static_cast<uint64_t>(adjusted));
      }
      if (r != -3) break;
    }
    if (r == -1) break;
    // repeats: -3 means no further repeat of this time description
    for (uint32_t i = 0; i < kMaxIndex; ++i) {
      uint32_t count = 0;
      int64_t active = 0, interval = 0;
      int64_t* offsets = nullptr;
      if (d->GetRepeat(t, i, &count, &active, &interval, &offsets) != 0) break;
      h = Mix(h, static_cast<uint64_t>(active + interval) + count);
      // the caller owns the array and frees it with the host's free hook
      reinterpret_cast<void (*)(void*)>(CountingGetRc("free"))(offsets);
    }
  }
  h = MixText(h, d->GetConnectionAddress());
  h = Mix(h, static_cast<uint64_t>(d->GetConnectionAddrType()));
  h = Mix(h, static_cast<uint64_t>(d->GetConnectionNetType()));
  h = Mix(h, static_cast<uint64_t>(d->GetConnectionNumAddresses()));
  h = Mix(h, static_cast<uint64_t>(d->GetConnectionTtl()));
  for (uint32_t i = 0; i < kMaxIndex; ++i) {
    const char* e = d->GetEmail(i);
    if (!e) break;
    h = MixText(h, e);
  }
  for (uint32_t i = 0; i < kMaxIndex; ++i) {
    const char* p = d->GetPhone(i);
    if (!p) break;
    h = MixText(h, p);
  }
  for (uint32_t f = 0; f < kMaxIndex; ++f) {
    const int32_t pairs = d->GetAttributePairCount(f);
    if (pairs < 0) break;
    for (int32_t p = 0; p < pairs; ++p) {
      const char* name = nullptr;
      const char* val = nullptr;
      if (d->GetAttributePair(f, static_cast<uint32_t>(p), &name, &val) == 0) {
        h = MixText(MixText(h, name), val);
      }
    }
    // Unlike in ReadSection, a count of 0 ends the walk here as well.
    if (pairs == 0) break;
  }
  h = MixText(h, d->FindAttributeValue("control"));
  h = MixText(h, d->FindAttributeValue("range"));
  h = MixText(h, d->GetKeyData());
  h = Mix(h, static_cast<uint64_t>(d->GetKeyMethod()));
  h = Mix(h, d->IsParsed() ? 1 : 0);
  uint32_t length = 0;
  // Filling length and mixing it in are separate statements, as the order in which one call's
  // arguments are evaluated is not fixed.
  h = MixText(h, d->GetSdpText(&length));
  h = Mix(h, length);
  const uint32_t count = d->GetMediaCount();
  for (uint32_t i = 0; i < count; ++i) {
    sdp::ISdpMediaInfo* m = d->GetMediaAt(i);
    if (!m) continue;
    h = ReadSection(m, h);
    // Checks the lookup against the section itself; if two sections share a track id, at most one
    // of them mixes in 1.
    h = Mix(h, d->FindMediaByTrackId(m->GetTrackId()) == m ? 1 : 0);
  }
  return h;
}

// Adds each configuration's length and its last byte, so the total is a checksum rather than a
// plain byte count: 10 bytes ending in 5 add 15.
uint64_t ReadCodecConfigs(sdp::ISdpDecoder* d) {
  uint64_t total = 0;
  const uint32_t count = d->GetMediaCount();
  for (uint32_t i = 0; i < count; ++i) {
    sdp::ISdpMediaInfo* m = d->GetMediaAt(i);
    if (!m) continue;
    uint32_t length = 0;
    const uint8_t* config = m->GetCodecConfig(&length);
    total += length + (config && length ? config[length - 1] : 0u);
  }
  return total;
}

// On failure it sets *why, releases the encoder if there is one and returns null; on success *why
// is left alone.
sdp::ISdpEncoder* BuildEncoder(const Text& text, std::string* why) {
  if (!HaveDecoder() || !HaveEncoder()) {
    *why = "library has no encoder yet";
    return nullptr;
  }
  sdp::ISdpEncoder* e = NewEncoder();
  if (!e) {
    *why = "no encoder";
    return nullptr;
  }
  // The encoder's decoder side, which Encode hands out once the description
  // can be written (an origin address is all a new one lacks), parses the
  // text into the encoder's own document.
  e->SetOriginAddress("192.0.2.9", 9);
  sdp::ISdpDecoder* side = e->Encode();
  if (!side || !side->Parse(text.data.data(), static_cast<uint32_t>(text.data.size()))) {
    *why = side ? "not parsed" : "no decoder side";
    e->Release();
    return nullptr;
  }
  // A second Encode after the parse shows that the parsed description can be written before the
  // encoder is handed out.
  if (!e->Encode()) {
    *why = "Encode failed";
    e->Release();
    return nullptr;
  }
  return e;
}

} // namespace pxbench
