/*
 * px_parser_sdp - SDP (RFC 4566) parser and writer engine.
 *
 * Types that cross the library's interfaces: the host's allocation hooks,
 * the enumerations (always passed as signed 32-bit values) and the two
 * records. Usable from C++11.
 */
#ifndef PX_PARSER_SDP_SDP_TYPES_H
#define PX_PARSER_SDP_SDP_TYPES_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#define PX_SDP_API __declspec(dllexport)
#elif defined(__GNUC__)
#define PX_SDP_API __attribute__((visibility("default")))
#else
#define PX_SDP_API
#endif

namespace Plexwood {
namespace NetworkStreaming {

/**
 * The host's resource callback. The library asks it for exactly two names,
 * "malloc" and "free", and expects the address of an SdpMallocFn and of an
 * SdpFreeFn. When the callback is null, or answers null for either name, the
 * library uses the standard malloc and free for the whole object tree (a host
 * function is never paired with a standard one). The callback is asked again
 * whenever an object is created, possibly on any thread that calls the
 * library, so it must answer the same pair for as long as any object of the
 * library exists, and the pair must be safe to call from those threads.
 */
typedef void* (*SdpResourceCallback)(const char* name);
/** Allocation hook: returns null when exhausted; the library then fails
 *  cleanly (Parse false, a factory null, Encode null, a setter no change). */
typedef void* (*SdpMallocFn)(size_t bytes);
/** Release hook for blocks obtained from the matching SdpMallocFn. */
typedef void (*SdpFreeFn)(void* block);

/** Network type of o= and c= lines. */
enum SdpNetType { SDP_NET_IN = 0, SDP_NET_NONE = 1 };

/** Address type of o= and c= lines. SDP_ADDR_NONE means "not set". */
enum SdpAddrType { SDP_ADDR_IP4 = 0, SDP_ADDR_IP6 = 1, SDP_ADDR_NONE = 2 };

/** Bandwidth type of b= lines. */
enum SdpBandwidthType {
  SDP_BW_UNKNOWN = 0,     /**< any other name (TIAS...), kept and written as read;
                               "" for a line read without one ("b=:64", written so) */
  SDP_BW_CT = 1,          /**< "CT" */
  SDP_BW_AS = 2,          /**< "AS" */
  SDP_BW_RS = 3,          /**< "RS" */
  SDP_BW_RR = 4,          /**< "RR" */
  SDP_BW_EXPERIMENTAL = 5 /**< a name beginning with "X-", kept whole */
};

/** Key method of k= lines. */
enum SdpKeyMethod {
  SDP_KEY_CLEAR = 0, /**< "clear", and any method not listed here */
  SDP_KEY_BASE64 = 1,
  SDP_KEY_URI = 2,
  SDP_KEY_PROMPT = 3
};

/** Media type of an m= line. */
enum SdpMediaType {
  SDP_MEDIA_AUDIO = 0,
  SDP_MEDIA_VIDEO = 1,
  SDP_MEDIA_APPLICATION = 2,
  SDP_MEDIA_DATA = 3,
  SDP_MEDIA_CONTROL = 4, /**< also a new section and an unknown media token */
  SDP_MEDIA_IMAGE = 5
};

/** First part of the protocol of an m= line (RTP in RTP/AVP). */
enum SdpTransport {
  SDP_TRANSPORT_RTP = 0,
  SDP_TRANSPORT_UDP = 1,
  SDP_TRANSPORT_TCP = 2,
  SDP_TRANSPORT_RTCP = 3,
  SDP_TRANSPORT_MP2T = 4,
  SDP_TRANSPORT_RAW = 5,
  SDP_TRANSPORT_UNKNOWN = 65535
};

/** Second part of the protocol of an m= line (AVP in RTP/AVP). */
enum SdpProfile {
  SDP_PROFILE_AVP = 0,
  SDP_PROFILE_H2221 = 1,
  SDP_PROFILE_RAW = 2,
  SDP_PROFILE_DVBC = 3,
  SDP_PROFILE_NONE = 65535
};

/** Network transport that carries the media (TCP in RTP/AVP/TCP). */
enum SdpLowerTransport {
  SDP_LOWER_UDP = 0,
  SDP_LOWER_TCP = 1,
  SDP_LOWER_AAL5_PVC = 2,
  SDP_LOWER_AAL5_SVC = 3,
  SDP_LOWER_ASI = 4,
  SDP_LOWER_QAM = 5,
  SDP_LOWER_UNKNOWN = 65535
};

/**
 * Encoding identifiers found by name in rtpmap texts. 0 to 34 are the RFC 3551
 * static payload types of those encodings; 96 to 128 are this library's own,
 * not payload types. SDP_ENC_NONE (255) means that no known encoding was
 * found: a code is only answered for a name that is the code's, or for a
 * static payload type without rtpmap. An unknown name at a payload type
 * below 96 that no code stands for answers that payload type (see
 * ISdpMediaRtpMap::GetEncodingId).
 */
enum SdpEncodingId {
  SDP_ENC_PCMU = 0,
  SDP_ENC_G711 = 0,
  SDP_ENC_GSM = 3,
  SDP_ENC_G723 = 4,
  SDP_ENC_DVI4 = 5,
  SDP_ENC_LPC = 7,
  SDP_ENC_PCMA = 8,
  SDP_ENC_G722 = 9,
  SDP_ENC_L16 = 10,
  SDP_ENC_QCELP = 12,
  SDP_ENC_MPA = 14,
  SDP_ENC_G728 = 15,
  SDP_ENC_JPEG = 26,
  SDP_ENC_MOTION_JPEG = 26,
  SDP_ENC_MPV = 32,
  SDP_ENC_MP2T = 33,
  SDP_ENC_H263 = 34,
  SDP_ENC_H264 = 96,
  SDP_ENC_H264_SVC = 97,
  SDP_ENC_H264_MVC = 98,
  SDP_ENC_MPEG4_GENERIC = 99,
  SDP_ENC_MP4A_LATM = 100,
  SDP_ENC_TELEPHONE_EVENT = 101,
  SDP_ENC_MP1S = 102,
  SDP_ENC_MP2P = 103,
  SDP_ENC_VORBIS = 104,
  SDP_ENC_VC1 = 105,
  SDP_ENC_MP4V_ES = 106,
  SDP_ENC_AMR = 107,
  SDP_ENC_AMR_WB = 108,
  SDP_ENC_SPEEX = 109,
  SDP_ENC_L8 = 110,
  SDP_ENC_ILBC = 111,
  SDP_ENC_AC3 = 112,
  SDP_ENC_JPEG2000 = 113,
  SDP_ENC_MPA_ROBUST = 114,
  SDP_ENC_H263_1998 = 115,
  SDP_ENC_H263_2000 = 116,
  SDP_ENC_X_WMA_PF = 117,
  SDP_ENC_X_WMV_PF = 118,
  SDP_ENC_X_ASF_PF = 119,
  SDP_ENC_X_AVI = 120,
  SDP_ENC_X_MKV = 121,
  SDP_ENC_X_MP4 = 122,
  SDP_ENC_X_FLV = 123,
  SDP_ENC_X_QUICKTIME = 124,
  SDP_ENC_H265 = 125,
  SDP_ENC_X_PX_USER_DATA = 127,
  SDP_ENC_T140 = 128,
  SDP_ENC_NONE = 255
};

/** One time-zone adjustment of a z= line; adjustedTime is time + offset. */
struct SdpZoneAdjustment {
  int64_t time;
  int64_t offset;
  int64_t adjustedTime;
};

/** One name/value pair of an a= line. name is never null; value may be. */
struct SdpAttributePair {
  char* name;
  char* value;
};

} // namespace NetworkStreaming
} // namespace Plexwood

#endif
