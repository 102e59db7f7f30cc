/*
 * Turns the library's numeric codes into names for display. The small enumerations each have a
 * table indexed by the code and read through Pick, which answers "unknown" outside it. Encodings
 * are searched in a list of pairs instead, because one code can have two names, and EncodingName
 * also weighs the rtpmap text before it names a code. The results are string literals or null, so
 * callers never free them.
 */
#include "enum_names.h"

#include <px_parser_sdp.h>

#include <cstring>
#include <strings.h>

namespace pxtool {
namespace {

namespace pxsdp = Plexwood::NetworkStreaming;

// The order of entries matters only among those of one code: an rtpmap that says "T.140" is shown
// as "T140", the earlier of the two.
struct EncodingEntry {
  int32_t code;
  const char* name; // the first entry of a code is the name shown
};

// Every name of the library's encoding table, with its code.
const EncodingEntry kEncodings[] = {
    {pxsdp::SDP_ENC_PCMU, "PCMU"},
    {pxsdp::SDP_ENC_G711, "G711"},
    {pxsdp::SDP_ENC_GSM, "GSM"},
    {pxsdp::SDP_ENC_G723, "G723"},
    {pxsdp::SDP_ENC_DVI4, "DVI4"},
    {pxsdp::SDP_ENC_LPC, "LPC"},
    {pxsdp::SDP_ENC_PCMA, "PCMA"},
    {pxsdp::SDP_ENC_G722, "G722"},
    {pxsdp::SDP_ENC_L16, "L16"},
    {pxsdp::SDP_ENC_QCELP, "QCELP"},
    {pxsdp::SDP_ENC_MPA, "MPA"},
    {pxsdp::SDP_ENC_G728, "G728"},
    {pxsdp::SDP_ENC_JPEG, "JPEG"},
    {pxsdp::SDP_ENC_MOTION_JPEG, "MOTION-JPEG"},
    {pxsdp::SDP_ENC_MPV, "MPV"},
    {pxsdp::SDP_ENC_MP2T, "MP2T"},
    {pxsdp::SDP_ENC_H263, "H263"},
    {pxsdp::SDP_ENC_H264, "H264"},
    {pxsdp::SDP_ENC_H264_SVC, "H264-SVC"},
    {pxsdp::SDP_ENC_H264_MVC, "H264-MVC"},
    {pxsdp::SDP_ENC_MPEG4_GENERIC, "MPEG4-GENERIC"},
    {pxsdp::SDP_ENC_MP4A_LATM, "MP4A-LATM"},
    {pxsdp::SDP_ENC_TELEPHONE_EVENT, "telephone-event"},
    {pxsdp::SDP_ENC_MP1S, "MP1S"},
    {pxsdp::SDP_ENC_MP2P, "MP2P"},
    {pxsdp::SDP_ENC_VORBIS, "VORBIS"},
    {pxsdp::SDP_ENC_VC1, "VC1"},
    {pxsdp::SDP_ENC_MP4V_ES, "MP4V-ES"},
    {pxsdp::SDP_ENC_AMR, "AMR"},
    {pxsdp::SDP_ENC_AMR_WB, "AMR-WB"},
    {pxsdp::SDP_ENC_SPEEX, "speex"},
    {pxsdp::SDP_ENC_L8, "L8"},
    {pxsdp::SDP_ENC_ILBC, "iLBC"},
    {pxsdp::SDP_ENC_AC3, "AC3"},
    {pxsdp::SDP_ENC_JPEG2000, "JPEG2000"},
    {pxsdp::SDP_ENC_MPA_ROBUST, "MPA-ROBUST"},
    {pxsdp::SDP_ENC_H263_1998, "H263-1998"},
    {pxsdp::SDP_ENC_H263_2000, "H263-2000"},
    {pxsdp::SDP_ENC_X_WMA_PF, "x-wma-pf"},
    {pxsdp::SDP_ENC_X_WMV_PF, "x-wmv-pf"},
    {pxsdp::SDP_ENC_X_ASF_PF, "x-asf-pf"},
    {pxsdp::SDP_ENC_X_AVI, "x-avi"},
    {pxsdp::SDP_ENC_X_MKV, "x-mkv"},
    {pxsdp::SDP_ENC_X_MP4, "x-mp4"},
    {pxsdp::SDP_ENC_X_FLV, "x-flv"},
    {pxsdp::SDP_ENC_X_QUICKTIME, "x-quicktime"},
    {pxsdp::SDP_ENC_H265, "H265"},
    {pxsdp::SDP_ENC_X_PX_USER_DATA, "X-PX-User-Data"},
    {pxsdp::SDP_ENC_T140, "T140"},
    {pxsdp::SDP_ENC_T140, "T.140"},
};

// Whether the encoding name of an rtpmap text, "<payload type> <name>/...",
// is word as a whole (letter case ignored), as the library compares it: the
// name runs from after the leading digits and the white space after them up
// to the first '/' or the end of the text. A name that only contains or
// begins with a known one ("H264-RCDO", "G7221") is not that one.
bool EncodingNameIs(const char* text, const char* word) {
  // For "96 H264/90000" the digits and the space are skipped, and the name is the 4 characters
  // before the slash. For "96 H264-SVC/90000" it has 8, so the word "H264" does not match.
  const char* p = text;
  while (*p >= '0' && *p <= '9')
    ++p;
  // The range from tab to carriage return also covers line feed, vertical tab and form feed: the
  // white space of the C locale, tested without asking the current locale.
  while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
    ++p;
  const char* slash = std::strchr(p, '/');
  const size_t n = slash ? static_cast<size_t>(slash - p) : std::strlen(p);
  // Without the length test a shortened name would pass, as only n characters are compared: "H26"
  // would match "H264".
  return n == std::strlen(word) && strncasecmp(p, word, n) == 0;
}

// A name's position in its table is its code, so names must stand in the order of the enumeration.
// N comes from the array itself: a table of two names knows codes 0 and 1, and 2 gives "unknown".
template <size_t N> const char* Pick(const char* const (&names)[N], int32_t code) {
  return code >= 0 && static_cast<size_t>(code) < N ? names[code] : "unknown";
}

} // namespace

const char* NetTypeName(int32_t code) {
  static const char* const kNames[] = {"IN", "none"};
  return Pick(kNames, code);
}

const char* AddrTypeName(int32_t code) {
  static const char* const kNames[] = {"IP4", "IP6", "none"};
  return Pick(kNames, code);
}

const char* BandwidthTypeName(int32_t code) {
  // The table has its own "unknown" at 0, so code 0 and a code outside the table look the same to
  // the caller.
  static const char* const kNames[] = {"unknown", "CT", "AS", "RS", "RR", "experimental"};
  return Pick(kNames, code);
}

const char* RegisteredBandwidthText(int32_t code) {
  // Relies on the codes from CT to RR being consecutive. Null, unlike "unknown", cannot be
  // mistaken for a type text.
  return code >= pxsdp::SDP_BW_CT && code <= pxsdp::SDP_BW_RR ? BandwidthTypeName(code) : nullptr;
}

const char* KeyMethodName(int32_t code) {
  static const char* const kNames[] = {"clear", "base64", "uri", "prompt"};
  return Pick(kNames, code);
}

const char* MediaTypeName(int32_t code) {
  static const char* const kNames[] = {"audio", "video", "application", "data", "control", "image"};
  return Pick(kNames, code);
}

const char* TransportName(int32_t code) {
  static const char* const kNames[] = {"RTP", "UDP", "TCP", "RTCP", "MP2T", "RAW"};
  return Pick(kNames, code);
}

const char* ProfileName(int32_t code) {
  static const char* const kNames[] = {"AVP", "H2221", "RAW", "DVBC"};
  // The code for no profile is tested ahead of the table, so its value need not be an index into
  // it.
  return code == pxsdp::SDP_PROFILE_NONE ? "none" : Pick(kNames, code);
}

const char* LowerTransportName(int32_t code) {
  static const char* const kNames[] = {"UDP", "TCP", "AAL5-PVC", "AAL5-SVC", "ASI", "QAM"};
  return Pick(kNames, code);
}

const char* EncodingName(int32_t code, const char* rtpmapText) {
  // Keeps the name to show while later entries of the same code are still compared. For the T140
  // code and "98 T.140/1000", the first entry sets this without matching, the second matches, and
  // "T140" is returned.
  const char* first = nullptr;
  for (const EncodingEntry& e : kEncodings) {
    if (e.code != code) continue;
    if (!first) first = e.name;
    if (rtpmapText && EncodingNameIs(rtpmapText, e.name)) return first;
  }
  // Reached when no name matched. A text that names something else rules the code out, even if the
  // code is in the table.
  if (!first || rtpmapText) return nullptr;
  // Since first is set, the code is known to be in the table, and only the upper end of the static
  // range is left to test.
  return code <= pxsdp::SDP_ENC_H263 ? first : nullptr;
}

} // namespace pxtool
