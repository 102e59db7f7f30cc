/*
 * Cuts Annex B bytes into NAL units and names the unit types of H.264 and H.265. The codec, found
 * from the library's encoding id, decides both how a type is read from a unit's first byte and
 * which table names it, so splitting and naming must be given the same codec. Units refer to the
 * input by offset and length and hold none of its bytes.
 */
#include "nal_units.h"

#include <px_parser_sdp.h>

namespace pxtool {
namespace {

namespace pxsdp = Plexwood::NetworkStreaming;

// Both members point to string literals, so the pointers stay valid after the NalName that carried
// them is gone; the two public name functions rely on this.
struct NalName {
  const char* name;
  const char* description;
};

// ITU-T H.264 Table 7-1.
const NalName kH264Names[] = {
    {"unspecified", "unspecified"},
    {"non-IDR", "coded slice of a non-IDR picture"},
    {"DPA", "coded slice data partition A"},
    {"DPB", "coded slice data partition B"},
    {"DPC", "coded slice data partition C"},
    {"IDR", "coded slice of an IDR picture"},
    {"SEI", "supplemental enhancement information"},
    {"SPS", "sequence parameter set"},
    {"PPS", "picture parameter set"},
    {"AUD", "access unit delimiter"},
    {"EOSEQ", "end of sequence"},
    {"EOSTREAM", "end of stream"},
    {"FILLER", "filler data"},
    {"SPS-EXT", "sequence parameter set extension"},
    {"PREFIX", "prefix NAL unit"},
    {"SUBSET-SPS", "subset sequence parameter set"},
    {"DPS", "depth parameter set"},
    {"reserved", "reserved"},
    {"reserved", "reserved"},
    {"AUX", "coded slice of an auxiliary coded picture"},
    {"SLICE-EXT", "coded slice extension"},
    {"SLICE-EXT-3D", "coded slice extension for a depth view or 3D-AVC texture view"},
    {"reserved", "reserved"},
    {"reserved", "reserved"},
};

// ITU-T H.265 Table 7-1 (the types that carry names; the rest are ranges).
NalName H265Name(int type) {
  static const NalName kSlices[] = {
      {"TRAIL_N", "coded slice, trailing picture, non-reference"},
      {"TRAIL_R", "coded slice, trailing picture, reference"},
      {"TSA_N", "coded slice, temporal sub-layer access, non-reference"},
      {"TSA_R", "coded slice, temporal sub-layer access, reference"},
      {"STSA_N", "coded slice, step-wise temporal sub-layer access, non-reference"},
      {"STSA_R", "coded slice, step-wise temporal sub-layer access, reference"},
      {"RADL_N", "coded slice, random access decodable leading, non-reference"},
      {"RADL_R", "coded slice, random access decodable leading, reference"},
      {"RASL_N", "coded slice, random access skipped leading, non-reference"},
      {"RASL_R", "coded slice, random access skipped leading, reference"},
  };
  static const NalName kIrap[] = {
      {"BLA_W_LP", "coded slice, broken link access with leading pictures"},
      {"BLA_W_RADL", "coded slice, broken link access with RADL pictures"},
      {"BLA_N_LP", "coded slice, broken link access without leading pictures"},
      {"IDR_W_RADL", "coded slice, IDR with RADL pictures"},
      {"IDR_N_LP", "coded slice, IDR without leading pictures"},
      {"CRA_NUT", "coded slice, clean random access"},
  };
  static const NalName kNonVcl[] = {
      {"VPS", "video parameter set"},
      {"SPS", "sequence parameter set"},
      {"PPS", "picture parameter set"},
      {"AUD", "access unit delimiter"},
      {"EOS", "end of sequence"},
      {"EOB", "end of bitstream"},
      {"FD", "filler data"},
      {"PREFIX_SEI", "supplemental enhancement information, prefix"},
      {"SUFFIX_SEI", "supplemental enhancement information, suffix"},
  };
  // Each range matches the length of its table (10, 6 and 9 entries), and the subtraction turns a
  // type into an index: 33 gives entry 1 of kNonVcl, "SPS". A table and its range must change
  // together.
  if (type >= 0 && type <= 9) return kSlices[type];
  if (type >= 16 && type <= 21) return kIrap[type - 16];
  if (type >= 32 && type <= 40) return kNonVcl[type - 32];
  if (type >= 48 && type <= 63) return {"unspecified", "unspecified"};
  return {"reserved", "reserved"};
}

// The bounds keep the index inside the 24 H.264 entries. A type of -1, which an empty unit has,
// falls through to "none".
NalName Lookup(VideoCodec codec, int type) {
  if (codec == VideoCodec::kH264 && type >= 0 && type < 24) return kH264Names[type];
  if (codec == VideoCodec::kH264 && type >= 24 && type < 32) return {"unspecified", "unspecified"};
  if (codec == VideoCodec::kH265 && type >= 0 && type < 64) return H265Name(type);
  return {"none", "no NAL unit header"};
}

int NalType(VideoCodec codec, uint8_t firstByte) {
  // H.265 keeps the type in the six bits above the lowest one, H.264 in the low five: 0x42 gives
  // 33 and 0x67 gives 7, each an SPS in its codec.
  return codec == VideoCodec::kH265 ? (firstByte >> 1) & 0x3F : firstByte & 0x1F;
}

// Position of the "00 00 01" of the next start code at or after from, or the
// size when there is none.
size_t FindStartCode(const std::vector<uint8_t>& b, size_t from) {
  // Written as i + 2 < size because size - 2 would wrap round for an input shorter than two bytes.
  for (size_t i = from; i + 2 < b.size(); ++i) {
    if (b[i] == 0 && b[i + 1] == 0 && b[i + 2] == 1) return i;
  }
  return b.size();
}

} // namespace

VideoCodec CodecOfEncoding(int32_t encodingId) {
  switch (encodingId) {
  case pxsdp::SDP_ENC_H264:
  // The SVC and MVC encodings are split and named with the H.264 rules.
  case pxsdp::SDP_ENC_H264_SVC:
  case pxsdp::SDP_ENC_H264_MVC:
    return VideoCodec::kH264;
  case pxsdp::SDP_ENC_H265:
    return VideoCodec::kH265;
  default:
    return VideoCodec::kNone;
  }
}

const char* CodecLabel(VideoCodec codec) {
  switch (codec) {
  case VideoCodec::kH264:
    return "H.264";
  case VideoCodec::kH265:
    return "H.265";
  default:
    return "";
  }
}

std::vector<NalUnit> SplitAnnexB(const std::vector<uint8_t>& bytes, VideoCodec codec) {
  std::vector<NalUnit> units;
  auto add = [&](size_t begin, size_t end) {
    NalUnit unit;
    unit.offset = begin;
    unit.length = end - begin;
    // An empty unit may begin at the very end of the input, so the byte is read only when there is
    // one.
    unit.type = unit.length > 0 ? NalType(codec, bytes[begin]) : -1;
    units.push_back(unit);
  };
  // Where a unit ends: before the start code at code, and before the one
  // zero byte that makes it a four-byte start code.
  auto endBefore = [&](size_t begin, size_t code) {
    // Only a zero before a real start code is dropped; zeros at the end of the input stay in the
    // last unit. In 00 00 00 01 67 42 00 00 00 01 68 the codes are found at 1 and 7, and the units
    // are offset 4 length 2, and offset 10 length 1.
    return code < bytes.size() && code > begin && bytes[code - 1] == 0 ? code - 1 : code;
  };
  size_t code = FindStartCode(bytes, 0);
  size_t leadEnd = endBefore(0, code);
  // Bytes before the first start code form a unit of their own, and so does a whole input that has
  // no start code.
  if (leadEnd > 0) add(0, leadEnd);
  // The size of the input stands for "no further code" and ends the loop. A start code as the last
  // three bytes gives a unit of length 0.
  while (code < bytes.size()) {
    size_t begin = code + 3;
    size_t next = FindStartCode(bytes, begin);
    add(begin, endBefore(begin, next));
    code = next;
  }
  return units;
}

const char* NalTypeName(VideoCodec codec, int type) { return Lookup(codec, type).name; }

const char* NalTypeDescription(VideoCodec codec, int type) {
  return Lookup(codec, type).description;
}

} // namespace pxtool
