// The table of known encoding names and the lookup that turns the text of an
// rtpmap value into an encoding identifier (SdpEncodingId).
//
// The name is looked for at every position of the text, not only at the start
// of the encoding name: "96 H264/90000" and "XH264" both give 96. The first
// position at which any name matches decides, and at one position the table
// order decides, which is why every longer name ("H264-SVC", "AMR-WB",
// "MPA-ROBUST", "JPEG2000", "H263-1998") stands before the name it begins with.
#pragma once

#include <cstddef>
#include <cstdint>

namespace px {

// The encoding identifier found in the NUL-terminated text; 255 when text is
// null or empty or no known name occurs in it. Letter case is ignored.
int32_t LookupEncodingId(const char* text);

// The same on the first n bytes of text, stopping early at a NUL: no name is
// compared past either end.
int32_t LookupEncodingId(const char* text, size_t n);

// The same on the n bytes at text, which the caller has found to hold no NUL
// (the rtpmap parse, which bounds its value by the first NUL anyway): every
// one of them may be read, so names are compared several bytes at a time.
int32_t LookupEncodingIdNoNul(const char* text, size_t n);

} // namespace px
