// The parameter sets inside an H.264 or H.265 codec configuration: the
// library lays them out as an Annex B byte stream (each set behind the start
// code 00 00 00 01, or as decoded when a set carries its own start code).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pxtool {

enum class VideoCodec { kNone, kH264, kH265 };

// The codec whose NAL units a section's configuration holds, by the section's
// encoding identifier (H264, H264-SVC, H264-MVC or H265); kNone otherwise.
VideoCodec CodecOfEncoding(int32_t encodingId);
const char* CodecLabel(VideoCodec codec); // "H.264", "H.265", ""

struct NalUnit {
  size_t offset = 0; // of the first byte after the start code
  size_t length = 0;
  int type = -1; // nal_unit_type; -1 for an empty unit
};

// Splits an Annex B stream at its start codes: 00 00 01, or 00 00 00 01 when
// a zero byte stands before it. A unit runs from after one start code to the
// next, so each is a parameter set exactly as it was decoded (zero bytes at
// its end included). Bytes before the first start code form a unit of their
// own, so that every byte belongs to exactly one unit or start code.
std::vector<NalUnit> SplitAnnexB(const std::vector<uint8_t>& bytes, VideoCodec codec);

// The short name of a NAL unit type ("SPS", "IDR_W_RADL", ...), and a longer
// description ("sequence parameter set"); "reserved"/"unspecified" where the
// standard assigns nothing.
const char* NalTypeName(VideoCodec codec, int type);
const char* NalTypeDescription(VideoCodec codec, int type);

} // namespace pxtool
