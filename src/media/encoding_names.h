// The table of known encoding names and the lookup that turns the encoding
// name of an rtpmap value into an encoding identifier (SdpEncodingId).
//
// An rtpmap value reads "<payload type> <encoding name>/<clock rate>...": the
// encoding name is the text after the payload type and the white space that
// follows it, up to the first '/' (or the end of the value when it has none).
// It is compared with the table's names as a whole, without regard to letter
// case: "G7221" is not G722, "H264-RCDO" not H264, "E-AC3" not AC3. A host
// picks a decoder by the identifier, so a name that only contains or begins
// with a known one must not pass for it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace px {

// The code of the encoding name that the n bytes at name spell as a whole
// (letter case ignored); 255 when name is null or the text is no name of the
// table. A NUL among the n bytes makes the text no name.
int32_t LookupEncodingName(const char* name, size_t n);

// The codes of the table below 96, a bit each: 0, 3, 4, 5, 7, 8, 9, 10, 12,
// 14, 15, 26, 32, 33 and 34 (the table checks that it gives these and no
// other code below 96).
constexpr uint64_t kStaticCodeBits = 0x000000070400D7B9ull;

// The encoding identifier of an rtpmap entry whose name is not in the table.
// A payload type of 96 or above is dynamic and says nothing by itself, and
// one that is a code of the table would read as that code's encoding, so
// both answer 255 ("111 opus/48000/2" is no iLBC, "96 VP8/90000" no H264);
// any other number below 96 is a static or unassigned payload type that no
// code stands for, and answers itself ("18 G729/8000" gives 18).
inline int32_t UnnamedEncodingId(uint32_t payloadType) {
  if (payloadType >= 96 || (payloadType < 64 && ((kStaticCodeBits >> payloadType) & 1u) != 0)) {
    return 255;
  }
  return static_cast<int32_t>(payloadType);
}

// Where the encoding name of an rtpmap value lies within its first n bytes:
// after the leading digits (the payload type) and the white space (blank,
// TAB, LF, VT, FF, CR) that follow them, up to the first '/', NUL or the
// n-th byte.
struct EncodingNameSpan {
  size_t start;
  size_t length;
};
EncodingNameSpan FindEncodingName(const char* text, size_t n);

// The encoding identifier of an rtpmap value's encoding name (see
// FindEncodingName), for the NUL-terminated text; 255 when text is null or
// its name is not in the table. A bare name ("H264") is its own encoding name.
int32_t LookupEncodingId(const char* text);

// The same on the first n bytes of text, stopping early at a NUL.
int32_t LookupEncodingId(const char* text, size_t n);

} // namespace px
