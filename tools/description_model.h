// A plain copy of everything the decoder reports about one description. The
// commands read the library once, into this model, and render from it; the
// library's own pointers are valid only as long as its document, the model's
// strings as long as the tool wants them.
#pragma once

#include "diagnostics.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pxtool {

using OptText = std::optional<std::string>;

struct ConnectionInfo {
  int32_t netType = 1;
  int32_t addrType = 2;
  OptText address;
  int32_t ttl = 0;
  int32_t numAddresses = 0;
};

struct BandwidthInfo {
  int32_t type = 0;
  OptText name; // the stored type name (experimental types); none for CT, AS, RS, RR
  int32_t value = 0;
};

struct KeyInfo {
  int32_t method = 0;
  OptText data;
};

struct AttributePairInfo {
  std::string name;
  OptText value;
};
// One a= line: an fmtp line holds one pair per format parameter.
using AttributeLine = std::vector<AttributePairInfo>;

struct RepeatInfo {
  int64_t repeatInterval = 0;
  int64_t activeDuration = 0;
  std::vector<int64_t> offsets;
};

struct ZoneAdjustmentInfo {
  int64_t time = 0;
  int64_t offset = 0;
  int64_t adjustedTime = 0;
};

// One t= line with its r= and z= lines. The decoder reports the start and
// stop time of the first t= line only; later ones carry none here.
struct TimeInfo {
  std::optional<int64_t> start;
  std::optional<int64_t> stop;
  std::vector<RepeatInfo> repeats;
  std::vector<std::vector<ZoneAdjustmentInfo>> zones; // per z= line, its adjustments
};

struct OriginInfo {
  OptText userName;
  int64_t sessionId = -1;
  int64_t sessionVersion = -1;
  int32_t netType = 0;
  int32_t addrType = 0;
  OptText address;
};

struct RtpMapInfo {
  int32_t payloadType = 255;
  int32_t encodingId = 255;
  int32_t clockRate = 0;
  int32_t channels = 0;
};

struct SessionInfo {
  int32_t version = -1;
  std::optional<OriginInfo> origin;
  OptText name;
  OptText information;
  OptText uri;
  std::vector<std::string> emails;
  std::vector<std::string> phones;
  std::optional<ConnectionInfo> connection;
  std::vector<BandwidthInfo> bandwidths;
  std::vector<TimeInfo> times;
  std::optional<KeyInfo> key;
  std::vector<AttributeLine> attributes;
};

struct MediaInfo {
  uint32_t index = 0;
  int32_t mediaType = 4;
  int32_t port = 0;
  int32_t numPorts = 0;
  OptText protocol;
  int32_t transport = 0;
  int32_t profile = 0;
  int32_t lowerTransport = 65535;
  std::vector<int32_t> formats;         // GetFormat: -1 for a token that is no number
  std::vector<std::string> formatTexts; // the tokens as read
  int32_t firstPayloadType = 255;
  OptText rtpMapText;
  std::vector<RtpMapInfo> rtpMaps;
  OptText information;
  std::optional<ConnectionInfo> connection;
  std::vector<BandwidthInfo> bandwidths;
  std::optional<KeyInfo> key;
  std::vector<AttributeLine> attributes;
  int32_t trackId = 0;
  int32_t encodingId = 255;
  std::vector<uint8_t> codecConfig;
};

struct DescriptionInfo {
  SessionInfo session;
  std::vector<MediaInfo> media;
  // How the text was read, and what the parse said about its lines.
  bool tolerant = false;
  std::vector<ParseWarning> warnings;
};

} // namespace pxtool
