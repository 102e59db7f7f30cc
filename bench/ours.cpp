#include "ours.h"

#include "host_hooks.h"

#include <cstdio>
#include <cstring>

// Weak references: a missing factory reads as null instead of failing the link.
#pragma weak GetSdpDecoderInterface
#pragma weak GetSdpEncoderInterface

namespace pxbench {
namespace {

uint64_t Mix(uint64_t h, uint64_t v) { return (h ^ v) * 1099511628211ull; }
uint64_t MixText(uint64_t h, const char* s) {
  return s ? Mix(h, std::strlen(s) + static_cast<unsigned char>(s[0])) : Mix(h, 7);
}

// Enough indexes to walk any list of the corpus without an endless loop on
// an answer that never says "out of range".
constexpr uint32_t kMaxIndex = 1u << 20;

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
  for (uint32_t i = 0; i < kMaxIndex; ++i) {
    const int32_t f = m->GetFormat(i);
    if (f == 255) break;
    h = Mix(h, static_cast<uint64_t>(f));
  }
  h = Mix(h, static_cast<uint64_t>(m->GetTrackId()));
  h = MixText(h, m->GetInformation());
  const char* keyData = nullptr;
  int32_t method = 0;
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
  return std::string(text, strnlen(text, 12));
}

bool HaveDecoder() { return &GetSdpDecoderInterface != nullptr; }
bool HaveEncoder() { return &GetSdpEncoderInterface != nullptr; }

sdp::ISdpDecoder* NewDecoder() {
  return HaveDecoder() ? GetSdpDecoderInterface(&CountingGetRc) : nullptr;
}

sdp::ISdpEncoder* NewEncoder() {
  return HaveEncoder() ? GetSdpEncoderInterface(&CountingGetRc) : nullptr;
}

uint64_t ReadEverything(sdp::ISdpDecoder* d) {
  uint64_t h = 14695981039346656037ull;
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
    if (pairs == 0) break;
  }
  h = MixText(h, d->FindAttributeValue("control"));
  h = MixText(h, d->FindAttributeValue("range"));
  h = MixText(h, d->GetKeyData());
  h = Mix(h, static_cast<uint64_t>(d->GetKeyMethod()));
  h = Mix(h, d->IsParsed() ? 1 : 0);
  uint32_t length = 0;
  h = MixText(h, d->GetSdpText(&length));
  h = Mix(h, length);
  const uint32_t count = d->GetMediaCount();
  for (uint32_t i = 0; i < count; ++i) {
    sdp::ISdpMediaInfo* m = d->GetMediaAt(i);
    if (!m) continue;
    h = ReadSection(m, h);
    h = Mix(h, d->FindMediaByTrackId(m->GetTrackId()) == m ? 1 : 0);
  }
  return h;
}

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

namespace {

int32_t Len(const char* s) { return s ? static_cast<int32_t>(std::strlen(s)) : 0; }

const char* BandwidthName(int32_t type, const char* typeName) {
  switch (type) {
  case 1:
    return "CT";
  case 2:
    return "AS";
  case 3:
    return "RS";
  case 4:
    return "RR";
  default:
    return typeName;
  }
}

void CopyPair(const char* name, const char* value,
              void (*add)(void*, const char*, const char*, int32_t, int32_t), void* target) {
  add(target, name, value, Len(name), value ? Len(value) : 0);
}

void AddSessionAttribute(void* e, const char* n, const char* v, int32_t nl, int32_t vl) {
  static_cast<sdp::ISdpEncoder*>(e)->AddAttribute(n, v, nl, vl);
}
void AddMediaAttribute(void* e, const char* n, const char* v, int32_t nl, int32_t vl) {
  static_cast<sdp::ISdpMediaInfoEncoder*>(e)->AddAttribute(n, v, nl, vl);
}

bool CopySection(sdp::ISdpMediaInfo* m, sdp::ISdpMediaInfoEncoder* out) {
  if (!m->GetRtpMap(0)) return false;
  out->SetMediaType(m->GetMediaType());
  out->SetPort(m->GetPort());
  out->SetNumPorts(m->GetNumPorts());
  const char* protocol = m->GetProtocolText();
  if (protocol && *protocol) {
    out->SetProtocolText(protocol, Len(protocol));
  } else {
    out->SetTransport(m->GetTransport());
    out->SetProfile(m->GetProfile());
    out->SetLowerTransport(m->GetLowerTransport());
  }
  if (const char* info = m->GetInformation()) out->SetInformation(info, Len(info));
  for (uint32_t i = 0; i < kMaxIndex; ++i) {
    int32_t value = 0, type = 0;
    const char* typeName = nullptr;
    if (m->GetBandwidth(i, &value, &type, &typeName) != 0) break;
    const char* name = BandwidthName(type, typeName);
    if (!name) continue;
    char number[16];
    const int n = std::snprintf(number, sizeof number, "%d", value);
    out->AddBandwidth(name, number, Len(name), n);
  }
  if (const char* address = m->GetConnectionAddress()) {
    out->SetConnectionNetType(m->GetConnectionNetType());
    out->SetConnectionAddrType(m->GetConnectionAddrType());
    out->SetConnectionAddress(address, Len(address));
    out->SetConnectionTtl(static_cast<uint8_t>(m->GetConnectionTtl()));
    out->SetConnectionNumAddresses(static_cast<uint8_t>(m->GetConnectionNumAddresses()));
  }
  const char* keyData = nullptr;
  int32_t method = 0;
  if (m->GetKey(&keyData, &method) == 0) {
    out->SetKeyMethod(method);
    if (keyData) out->SetKeyData(keyData, Len(keyData));
  }
  for (uint32_t f = 0; f < kMaxIndex; ++f) {
    const int32_t pairs = m->GetAttributePairCount(f);
    if (pairs < 0) break;
    for (int32_t p = 0; p < pairs; ++p) {
      const char* name = nullptr;
      const char* value = nullptr;
      if (m->GetAttributePair(f, static_cast<uint32_t>(p), &name, &value) == 0 && name) {
        CopyPair(name, value, &AddMediaAttribute, out);
      }
    }
  }
  return true;
}

bool CopyDescription(sdp::ISdpDecoder* d, sdp::ISdpEncoder* e, std::string* why) {
  e->SetVersion(d->GetVersion());
  if (const char* user = d->GetOriginUserName()) {
    if (*user && std::strcmp(user, "-") != 0) e->SetOriginUserName(user, Len(user));
  }
  e->SetOriginSessionId(d->GetOriginSessionId());
  e->SetOriginNetType(d->GetOriginNetType());
  e->SetOriginAddrType(d->GetOriginAddrType());
  if (const char* address = d->GetOriginAddress()) e->SetOriginAddress(address, Len(address));
  if (const char* name = d->GetSessionName()) e->SetSessionName(name, Len(name));
  if (const char* info = d->GetInformation()) e->SetSessionInformation(info, Len(info));
  if (const char* uri = d->GetUri()) e->SetUri(uri, Len(uri));
  for (uint32_t i = 0; i < kMaxIndex; ++i) {
    const char* mail = d->GetEmail(i);
    if (!mail) break;
    e->AddEmail(mail, Len(mail));
  }
  for (uint32_t i = 0; i < kMaxIndex; ++i) {
    const char* phone = d->GetPhone(i);
    if (!phone) break;
    e->AddPhone(phone, Len(phone));
  }
  if (const char* address = d->GetConnectionAddress()) {
    e->SetConnectionNetType(d->GetConnectionNetType());
    e->SetConnectionAddrType(d->GetConnectionAddrType());
    e->SetConnectionAddress(address, Len(address));
    e->SetConnectionTtl(static_cast<uint8_t>(d->GetConnectionTtl()));
    e->SetConnectionNumAddresses(static_cast<uint8_t>(d->GetConnectionNumAddresses()));
  }
  for (uint32_t i = 0; i < kMaxIndex; ++i) {
    int32_t value = 0, type = 0;
    const char* typeName = nullptr;
    if (d->GetBandwidthAt(i, &value, &type, &typeName) != 0) break;
    const char* name = BandwidthName(type, typeName);
    if (!name) continue;
    char number[16];
    const int n = std::snprintf(number, sizeof number, "%d", value);
    e->AddBandwidth(name, number, Len(name), n);
  }
  if (d->GetStartTime() >= 0) {
    char number[24];
    int n = std::snprintf(number, sizeof number, "%lld", static_cast<long long>(d->GetStartTime()));
    e->SetStartTime(number, n);
    if (d->GetStopTime() >= 0) {
      n = std::snprintf(number, sizeof number, "%lld", static_cast<long long>(d->GetStopTime()));
      e->SetStopTime(number, n);
    }
  }
  for (uint32_t f = 0; f < kMaxIndex; ++f) {
    const int32_t pairs = d->GetAttributePairCount(f);
    if (pairs <= 0) break;
    for (int32_t p = 0; p < pairs; ++p) {
      const char* name = nullptr;
      const char* value = nullptr;
      if (d->GetAttributePair(f, static_cast<uint32_t>(p), &name, &value) == 0 && name) {
        CopyPair(name, value, &AddSessionAttribute, e);
      }
    }
  }
  const uint32_t count = d->GetMediaCount();
  for (uint32_t i = 0; i < count; ++i) {
    sdp::ISdpMediaInfo* m = d->GetMediaAt(i);
    if (!m) continue;
    sdp::ISdpMediaInfoEncoder* out = e->AddMedia();
    if (!out) {
      *why = "AddMedia failed";
      return false;
    }
    if (!CopySection(m, out)) {
      *why = "section " + std::to_string(i) + " has no rtpmap entry";
      return false;
    }
  }
  return true;
}

} // namespace

sdp::ISdpEncoder* BuildEncoder(const Text& text, std::string* why) {
  if (!HaveDecoder() || !HaveEncoder()) {
    *why = "library has no encoder yet";
    return nullptr;
  }
  sdp::ISdpDecoder* d = NewDecoder();
  if (!d) {
    *why = "no decoder";
    return nullptr;
  }
  if (!d->Parse(text.data.data(), static_cast<uint32_t>(text.data.size()))) {
    d->Release();
    *why = "not parsed";
    return nullptr;
  }
  sdp::ISdpEncoder* e = NewEncoder();
  if (!e) {
    d->Release();
    *why = "no encoder";
    return nullptr;
  }
  const bool copied = CopyDescription(d, e, why);
  d->Release();
  if (!copied) {
    e->Release();
    return nullptr;
  }
  if (!e->Encode()) {
    *why = "Encode failed";
    e->Release();
    return nullptr;
  }
  return e;
}

} // namespace pxbench
