/*
 * px_parser_sdp - the six abstract interfaces through which a host reaches
 * every object of the library. Each is a list of virtual operations in a fixed
 * slot order; do not reorder. Usable from C++11.
 *
 * Ownership in one sentence: every pointer an operation hands out stays owned
 * by the library and is valid until the next Parse, the next change through an
 * encoder, or the final Release of the top-level object; the one exception is
 * the offset array of ISdpDecoder::GetRepeat, which the caller frees.
 *
 * Threads in one paragraph: queries may run on several threads at once, on
 * one object as on many. A decoder's parsed document and its sections cannot
 * change until the next Parse or the final Release, so their queries take no
 * lock; the queries of what an encoder holds (its decoder side and its
 * sections) take the lock of the document or media section they read, for
 * their own duration only. Parse, AddRef and Release are not locked: the
 * host calls them while no other thread uses the same object.
 * An encoder's changes are serialised on the encoder's lock and also take the
 * document's or section's lock, so they are safe against queries and Encode
 * on other threads - but a pointer a query handed out may be freed by the
 * next change, so a host that edits on one thread and reads strings on
 * another orders the two itself. docs/GUIDE.md has the rules in full.
 *
 * Codes: operations with several outputs return 0 when they wrote them and a
 * negative code, with nothing written, when the item does not exist. Output
 * pointers are written unchecked unless an operation says that null is
 * accepted. Indexes are 0-based; an index at or beyond the end gives the
 * operation's default and touches nothing.
 */
#ifndef PX_PARSER_SDP_SDP_INTERFACES_H
#define PX_PARSER_SDP_SDP_INTERFACES_H

#include "sdp_types.h"

namespace Plexwood {
namespace NetworkStreaming {

/**
 * Reference counting of the two top-level objects (decoder and encoder).
 * Counts are plain integers: AddRef and Release of one object must not race
 * with each other or with any other call on that object.
 */
class INetRefCounted {
public:
  /** Adds a reference.
   *  @return the new count (a fresh object has 1, so the first AddRef gives 2). */
  virtual uint32_t AddRef() = 0;
  /** Drops a reference. At zero the object deletes itself - its document,
   *  sections, strings, then its own storage, all with the free hook it was
   *  created with - and every pointer it handed out becomes invalid.
   *  @return the new count; 0 when the object was deleted (do not use it). */
  virtual uint32_t Release() = 0;

protected:
  /** Objects are deleted by their last Release, never by the host. */
  virtual ~INetRefCounted() {}
};

class ISdpMediaInfo;
class ISdpMediaInfoEncoder;

/**
 * One rtpmap entry of a media section (a=rtpmap:<pt> <name>/<rate>[/<ch>]).
 * Owned by its section and valid as long as the section is. An entry never
 * changes once made, so its queries take no lock and may run on any thread;
 * it has no reference count.
 */
class ISdpMediaRtpMap {
public:
  /** @return the encoding identifier (SdpEncodingId) of the encoding name
   *  (the text between the payload type and the first '/'), compared as a
   *  whole with the names of SdpEncodingId without regard to case. When the
   *  name is not one of them: SDP_ENC_NONE (255) for a payload type of 96
   *  or above, which is dynamic and names nothing by itself (e.g.
   *  "96 VP8/90000" is no H264, "111 opus/48000/2" no iLBC,
   *  "96 H264-RCDO/90000": H264-RCDO is not H264), and for a payload type
   *  that is the code of a known name ("0 FOO/8000"); otherwise the payload
   *  type, a static or unassigned one below 96 that no code stands for
   *  (18 for "18 G729/8000"). */
  virtual int32_t GetEncodingId() = 0;
  /** @return the payload type (the leading number of the value). */
  virtual int32_t GetPayloadType() = 0;
  /** @return the clock rate in Hz (the number after the name's slash). */
  virtual int32_t GetClockRate() = 0;
  /** @return the number of channels (0 to 255); 0 when the value gives none. */
  virtual int32_t GetChannels() = 0;

protected:
  virtual ~ISdpMediaRtpMap() {}
};

/**
 * Read access to one media section (an m= line and the i=, c=, b=, k= and a=
 * lines that follow it). Owned by its document: a parsed section lives until
 * the next Parse or the final Release of its decoder; a section built by an
 * encoder until ISdpEncoder::RemoveMedia, a Parse on the encoder, or its
 * final Release. No reference count.
 *
 * A section of a decoder never changes, so its queries take no lock; a
 * section an encoder holds (built or parsed on it) can change, and each of its
 * queries locks the section for its own duration. Queries never fail: a
 * missing item or an index out of range gives the stated default. Strings,
 * entries and buffers handed out belong to the section and stay valid until
 * it changes or goes. Output pointers must be valid (they are written
 * unchecked); name arguments may be null (no match).
 */
class ISdpMediaInfo {
public:
  /** @return the media type (SdpMediaType) of the m= line; SDP_MEDIA_CONTROL
   *  for an unknown token (and for a new encoder section). */
  virtual int32_t GetMediaType() = 0;
  /** The three protocol codes come from the words that the m= line's
   *  protocol token holds anywhere in it, letter case ignored (RTP, RTCP,
   *  MP2T, RAW; AVP, H2221, DVBC; TCP, UDP, AAL5-PVC, AAL5-SVC, ASI, QAM).
   *  @return the transport code (SdpTransport): SDP_TRANSPORT_RTP when the
   *  token holds RTP, else RTCP, MP2T or RAW when it holds one of them; else
   *  SDP_TRANSPORT_TCP when it names TCP, and SDP_TRANSPORT_UDP when it names
   *  UDP or no lower transport at all - so an unknown token such as
   *  DTLS/SCTP or FOO gives SDP_TRANSPORT_UDP. SDP_TRANSPORT_UNKNOWN only
   *  when it names AAL5-PVC, AAL5-SVC, ASI or QAM without a transport word,
   *  and for a section given a protocol text by SetProtocolText. */
  virtual int32_t GetTransport() = 0;
  /** @return the profile code (SdpProfile): SDP_PROFILE_AVP when the token
   *  holds AVP (so RTP/SAVP and RTP/AVPF give it too), else H2221, RAW or
   *  DVBC; SDP_PROFILE_NONE when it holds none of them (and after
   *  SetProtocolText). */
  virtual int32_t GetProfile() = 0;
  /** @return the lower transport code (SdpLowerTransport): SDP_LOWER_TCP when
   *  the token names TCP (RTP/AVP/TCP, and RTCP, which holds it), else UDP,
   *  AAL5-PVC, AAL5-SVC, ASI or QAM as named; SDP_LOWER_UDP when it names
   *  none (a protocol is taken to run over UDP), so a parsed section never
   *  gives SDP_LOWER_UNKNOWN. SDP_LOWER_UNKNOWN for a section an encoder
   *  built until SetLowerTransport, and after SetProtocolText. */
  virtual int32_t GetLowerTransport() = 0;
  /** @return the port of the m= line (0 when it has none). */
  virtual int32_t GetPort() = 0;
  /** @return the number of ports written after "port/"; 0 when none. */
  virtual int32_t GetNumPorts() = 0;
  /** @return the payload type of the first rtpmap entry; 255 when the
   *  section has no entry (the m= line's formats are not consulted, so a
   *  format that is no number is never reported here). */
  virtual int32_t GetFirstPayloadType() = 0;
  /** @return the protocol token as written (e.g. "RTP/AVP"); null when none.
   *  Owned by the section. */
  virtual const char* GetProtocolText() = 0;
  /** @return the rtpmap entry at index, in attribute order; null when index
   *  is out of range. Owned by the section. */
  virtual ISdpMediaRtpMap* GetRtpMap(uint32_t index) = 0;
  /** @return the format at index of the m= line as a number: its value when
   *  the token is a whole decimal number (saturated at 2147483647), -1 when
   *  it is not ("webrtc-datachannel", "t38", "*": no payload type), 255 when
   *  index is out of range (a format may itself be 255: GetFormatCount
   *  tells). */
  virtual int32_t GetFormat(uint32_t index) = 0;
  /** @return the number after the first '=' of the control attribute
   *  (trackID=2 gives 2; signs are stepped over, so never negative), or,
   *  when the attribute names "trackID=" (any case), after its last one (a
   *  URL ".../realmonitor?channel=1&subtype=0/trackID=0" gives 0); the
   *  section's position in the document when there is no control attribute,
   *  no '=' in it, or no digit after the '='. */
  virtual int32_t GetTrackId() = 0;
  /** @return the section's i= text; null when none. Owned by the section. */
  virtual const char* GetInformation() = 0;
  /** Reads the section's k= line.
   *  @param keyData receives the key data (null when the line has none).
   *  @param method receives the key method (SdpKeyMethod).
   *  @return 0 when the section has a k= line; -1, and nothing written, when not. */
  virtual int32_t GetKey(const char** keyData, int32_t* method) = 0;
  /** Reads the first b= line of the section: its value, type
   *  (SdpBandwidthType) and type name (the whole name for experimental "X-"
   *  types and for unknown ones such as "TIAS", type 0, "" for a line read
   *  without a name such as "b=:64"; null for CT, AS, RS and RR, and for a
   *  line made by SetBandwidthValue alone).
   *  @return 0; -1, and nothing written, when the section has no b= line. */
  virtual int32_t GetFirstBandwidth(int32_t* value, int32_t* type, const char** typeName) = 0;
  /** As GetFirstBandwidth for the b= line at index.
   *  @return 0; -1, and nothing written, when index is out of range. */
  virtual int32_t GetBandwidth(uint32_t index, int32_t* value, int32_t* type,
                               const char** typeName) = 0;
  /** @return the number of addresses of the section's c= line (0 to 255);
   *  -1 when the section has no c= line. */
  virtual int32_t GetConnectionNumAddresses() = 0;
  /** @return the TTL of the section's c= line (0 to 255; for IP6 the single
   *  number after the address); -1 when the section has no c= line. */
  virtual int32_t GetConnectionTtl() = 0;
  /** @return the address of the section's c= line; null when none, also
   *  for a line that a tolerant parse read without an address ("c=IN",
   *  "c=IN IP4"). Owned by the section. */
  virtual const char* GetConnectionAddress() = 0;
  /** @return the address type (SdpAddrType) of the section's c= line;
   *  2 (SDP_ADDR_NONE) when none, also for a line that a tolerant parse read
   *  without one ("c=IN"; one whose address stands where the type belongs
   *  gives the address's type). */
  virtual int32_t GetConnectionAddrType() = 0;
  /** @return the network type (SdpNetType) of the section's c= line;
   *  1 (SDP_NET_NONE) when none. */
  virtual int32_t GetConnectionNetType() = 0;
  /** Reads one name/value pair of the a= line at fieldIndex (an fmtp line's
   *  format parameters are pairs of their own). The name is never null; the
   *  value may be.
   *  @return 0; -1, and nothing written, when either index is out of range. */
  virtual int32_t GetAttributePair(uint32_t fieldIndex, uint32_t pairIndex, const char** name,
                                   const char** value) = 0;
  /** @return the number of pairs of the a= line at fieldIndex; -1 when there
   *  is no such line. */
  virtual int32_t GetAttributePairCount(uint32_t fieldIndex) = 0;
  /** Looks up an attribute: over all a= lines in order, the first pair whose
   *  name is a case-insensitive prefix of name (so "rtp" answers "rtpmap").
   *  @return its value; null when none matches, when the matching pairs have
   *  no value, or when name is null. Owned by the section. */
  virtual const char* FindAttribute(const char* name) = 0;
  /** @return the encoding identifier (SdpEncodingId) of the first rtpmap
   *  attribute's encoding name (compared whole, as ISdpMediaRtpMap's); when
   *  the name is no known encoding, what the first entry's payload type
   *  tells as ISdpMediaRtpMap::GetEncodingId says (255 for "96 VP8/90000"
   *  or "111 opus/48000/2", 18 for "18 G729/8000"). Without an rtpmap
   *  attribute: the first format when it is a number below 96 (a static
   *  payload type), or 255 when it is 96 or above (dynamic, and no rtpmap
   *  names it), when the first is no number or when there is no format. */
  virtual int32_t GetEncodingId() = 0;
  /** @return the text of the first rtpmap attribute (e.g. "96 H264/90000"),
   *  as FindAttribute("rtpmap"); null when none. */
  virtual const char* GetRtpMapText() = 0;
  /** The decoded codec configuration: for H.264 and H.265 the parameter sets
   *  of the sprop-* format parameters, each after a four-byte start code
   *  (00 00 00 01); for MPEG-4 audio and video the bytes of the hexadecimal
   *  config parameter.
   *  @param length always set: the number of bytes, 0 when the section has none.
   *  @return the bytes (owned by the section); null, or a pointer to no
   *  bytes, when length is 0. */
  virtual const uint8_t* GetCodecConfig(uint32_t* length) = 0;
  /** @return the number of formats of the m= line (numeric or not), in the
   *  order read; for a section built by an encoder, the formats given to
   *  ISdpMediaInfoEncoder::AddFormat (0 before the first). */
  virtual uint32_t GetFormatCount() = 0;
  /** @return the text of the format at index, as read ("96", "t38",
   *  "webrtc-datachannel", "*") or as given; null when index is out of
   *  range. Owned by the section. */
  virtual const char* GetFormatText(uint32_t index) = 0;

protected:
  /** Sections are deleted by their document only. */
  virtual ~ISdpMediaInfo() {}
};

/**
 * Parses one session description and reads it back. Created by
 * GetSdpDecoderInterface with a count of 1. Queries from several threads at
 * once are safe: a decoder's document does not change until the next Parse or
 * Release, so its queries take no lock; those of an encoder's decoder side
 * lock the encoder's document for their own duration. Parse and Release must
 * not run while another thread uses the same decoder.
 * Queries never fail: they return the stated default, also before any Parse
 * and after a failed one. Strings and objects handed out belong to the
 * decoder's document: valid until the next Parse, a change through the
 * encoder whose decoder side this is, or the final Release; never free them.
 */
class ISdpDecoder : public INetRefCounted {
public:
  /** Drops the current document, then parses length bytes of text (which need
   *  not be NUL-terminated and are only read; embedded NULs are allowed). The
   *  cost is linear in length.
   *  @return true when a whole document was built; false for a null text, a
   *  length of 0, a text with no known line, a line that fails, or storage
   *  that could not be obtained - the decoder then holds no document and
   *  IsParsed is false. */
  virtual bool Parse(const char* text, uint32_t length) = 0;
  /** @return the v= value; -1 when there is no document (0 when the
   *  document has no v= line). */
  virtual int32_t GetVersion() = 0;
  /** @return the o= user name; null when there is no o= line. A name of
   *  several words (a line of more than six fields) has '_' for each blank
   *  between them. */
  virtual const char* GetOriginUserName() = 0;
  /** @return the o= session id; -1 when there is no o= line. */
  virtual int64_t GetOriginSessionId() = 0;
  /** @return the o= session version; -1 when there is no o= line. */
  virtual int64_t GetOriginSessionVersion() = 0;
  /** @return the o= unicast address; null when none. */
  virtual const char* GetOriginAddress() = 0;
  /** @return the o= address type (SdpAddrType); 0 when there is no o= line. */
  virtual int32_t GetOriginAddrType() = 0;
  /** @return the o= network type (SdpNetType); 0 when there is no o= line. */
  virtual int32_t GetOriginNetType() = 0;
  /** @return the s= value; "" for an empty one and for a single space (how
   *  RFC 8866 writes a session without a name); null when there is no s= line. */
  virtual const char* GetSessionName() = 0;
  /** @return the u= value ("" for an empty one); null when none. */
  virtual const char* GetUri() = 0;
  /** @return the session-level i= value ("" for an empty one); null when none. */
  virtual const char* GetInformation() = 0;
  /** @return the type name of the first session b= line, kept whole, for
   *  experimental "X-" types and unknown ones such as "TIAS" (type 0), ""
   *  for a line read without a name ("b=:64", "b="); null for CT, AS, RS
   *  and RR, for a line made by SetBandwidthValue alone, and when there is
   *  no b= line. */
  virtual const char* GetBandwidthTypeName() = 0;
  /** @return the value of the first session b= line; 0 when none. */
  virtual int32_t GetBandwidthValue() = 0;
  /** @return the type (SdpBandwidthType) of the first session b= line; 0 when none. */
  virtual int32_t GetBandwidthType() = 0;
  /** Reads the session b= line at index: value, type and type name (as
   *  GetBandwidthTypeName: the whole name of "X-" and unknown types such as
   *  "TIAS", whose value is kept as well; null for the others). Each output
   *  is written only when non-null.
   *  @return 0; -1 when there is no document or no b= line at index. */
  virtual int32_t GetBandwidthAt(uint32_t index, int32_t* value, int32_t* type,
                                 const char** typeName) = 0;
  /** @return the start time of the first t= line (NTP seconds); -1 when none. */
  virtual int64_t GetStartTime() = 0;
  /** @return the stop time of the first t= line; -1 when none. */
  virtual int64_t GetStopTime() = 0;
  /** Reads one adjustment of a z= line of the t= line at timeIndex: its time,
   *  its offset in seconds and time + offset (typed times and the sum
   *  saturate at the 64-bit limits). Each output is written only when
   *  non-null.
   *  @return 0; -1 no document or timeIndex out of range, -2 zoneIndex out of
   *  range, -3 adjustmentIndex out of range, -4 missing time description. */
  virtual int32_t GetZoneAdjustment(uint32_t timeIndex, uint32_t zoneIndex,
                                    uint32_t adjustmentIndex, int64_t* time, int64_t* offset,
                                    int64_t* adjustedTime) = 0;
  /** Reads one r= line of the t= line at timeIndex: active duration (its
   *  second number) and repeat interval (its first number), in seconds, and
   *  its offsets (typed times: a unit letter d, h or m multiplies, and the
   *  seconds saturate at the 64-bit limits). *offsets receives an array of
   *  *offsetCount values allocated with the decoder's malloc hook: the caller
   *  owns it and frees it with the matching free hook (the standard free for
   *  a null resource callback). With no offsets the count is 0 and the array
   *  may be null. A null offsets pointer allocates nothing; other null
   *  outputs are skipped.
   *  @return 0; -1 no document, -2 timeIndex out of range, -3 repeatIndex out
   *  of range, -4 the array could not be allocated (*offsets null,
   *  *offsetCount 0). */
  virtual int32_t GetRepeat(uint32_t timeIndex, uint32_t repeatIndex, uint32_t* offsetCount,
                            int64_t* activeDuration, int64_t* repeatInterval,
                            int64_t** offsets) = 0;
  /** @return the session c= address; null when none, also for a line that a
   *  tolerant parse read without an address ("c=IN", "c=IN IP4"). */
  virtual const char* GetConnectionAddress() = 0;
  /** @return the session c= address type; 2 (SDP_ADDR_NONE) when none, also
   *  for a line that a tolerant parse read without one. */
  virtual int32_t GetConnectionAddrType() = 0;
  /** @return the session c= network type; 1 (SDP_NET_NONE) when none. */
  virtual int32_t GetConnectionNetType() = 0;
  /** @return the session c= number of addresses (0 to 255); 0 when none. */
  virtual int32_t GetConnectionNumAddresses() = 0;
  /** @return the session c= TTL (0 to 255); 0 when none. */
  virtual int32_t GetConnectionTtl() = 0;
  /** @return the number of media sections; 0 when there is no document. */
  virtual uint32_t GetMediaCount() = 0;
  /** @return the first media section whose GetTrackId equals id; null when
   *  none does. */
  virtual ISdpMediaInfo* FindMediaByTrackId(int32_t id) = 0;
  /** @return the media section at index, in text order; null when index is
   *  out of range. */
  virtual ISdpMediaInfo* GetMediaAt(uint32_t index) = 0;
  /** @return the e= value at index ("" for an empty e= line); null when
   *  index is out of range. */
  virtual const char* GetEmail(uint32_t index) = 0;
  /** @return the p= value at index ("" for an empty p= line); null when
   *  index is out of range. */
  virtual const char* GetPhone(uint32_t index) = 0;
  /** Reads one name/value pair of the session a= line at fieldIndex. The
   *  name is never null; the value may be. Null outputs are skipped.
   *  @return 0; -1 when there is no document or either index is out of range. */
  virtual int32_t GetAttributePair(uint32_t fieldIndex, uint32_t pairIndex, const char** name,
                                   const char** value) = 0;
  /** @return the number of pairs of the session a= line at fieldIndex; 0
   *  when there is no document, -1 when there is no such line. */
  virtual int32_t GetAttributePairCount(uint32_t fieldIndex) = 0;
  /** Looks up a session attribute: over the session a= lines in order, the
   *  first pair whose name is a case-insensitive prefix of name.
   *  @return its value; null when none matches, when the matching pairs have
   *  no value, or when name is null. */
  virtual const char* FindAttributeValue(const char* name) = 0;
  /** @return the session key data: of the session-level k= line (the text
   *  after its first ':' up to the line end, empty without a ':'; a later
   *  k= line replaces an earlier one), or as an encoder set it; null when
   *  there is none. */
  virtual const char* GetKeyData() = 0;
  /** @return the session key method (SdpKeyMethod; a method text that is
   *  none of base64, uri, prompt gives 0, clear); 0 when there is no key. */
  virtual int32_t GetKeyMethod() = 0;
  /** @return whether the decoder holds a parsed (or encoded) document. */
  virtual bool IsParsed() = 0;
  /** The stored copy of the text that was parsed (or encoded), byte for
   *  byte, NUL-terminated after its length.
   *  @param length receives its length; may not be null to get the text.
   *  @return the text; null (and *length untouched) when there is no
   *  document, when length is null, or when the text had 5 bytes or fewer. */
  virtual const char* GetSdpText(uint32_t* length) = 0;

  /* Diagnostics and the tolerant reading (docs/GUIDE.md, "Diagnostics").
   * Each Parse records why it rejected its text and which lines it skipped,
   * read with defaults or read tolerantly; the record is kept until the next
   * Parse, also after a failed one, when the decoder holds no document.
   * Line numbers count line feeds of the host's text from 1 (a CR alone ends
   * no line). A line's type is its first byte after blanks and TABs, in
   * lower case ('c' for "c=" and "C="; 0 for a control byte). Reasons are static NUL-terminated
   * texts in words, valid as long as the library is loaded; the reasons of
   * a line start with its type ("c=: no address type"). The same text gives
   * the same answers on a decoder and on an encoder. Like Parse, these are
   * not locked against a Parse on another thread. */

  /** Sets how the following Parse calls read: strictly (false, the
   *  default: a text with a fault that the tables of docs/GUIDE.md reject is
   *  rejected) or tolerantly (true: those faults are read as the leading
   *  RTSP clients read them, each adding a warning). A text that the strict
   *  reading accepts is accepted by the tolerant one too. The current
   *  document is left as it was parsed. */
  virtual void SetTolerant(bool tolerant) = 0;
  /** @return the mode SetTolerant last set; false for a new object. */
  virtual bool IsTolerant() = 0;
  /** Why the last Parse failed. Each output is written only when non-null,
   *  and is always written then.
   *  @param line receives the line number of the rejected line; 0 when the
   *  rejection belongs to no line (a null text, a length of 0, a text
   *  without any line of a known type, storage refused for the text as a
   *  whole) and when there is no rejection.
   *  @param type receives the rejected line's type; 0 when line is 0.
   *  @return the reason: a line's own ("o=: 4 fields, 6 needed"), "<type>=:
   *  malformed" for a line with no more precise one, "out of memory" when
   *  the hooks refused storage during the parse, "no text" for a null text
   *  or a length of 0, "no line of a known type"; null when the last Parse
   *  succeeded and when no Parse has been made. */
  virtual const char* GetRejection(uint32_t* line, char* type) = 0;
  /** @return the number of warnings of the last Parse, in text order: lines
   *  that were skipped (an unknown type, a session-level type inside a media
   *  section), read with defaults, or faults read tolerantly. A failed
   *  Parse keeps those before its rejection. 0 for a clean text and before
   *  any Parse. A warning for which the hooks refuse storage is left out:
   *  warnings never fail a parse. */
  virtual uint32_t GetWarningCount() = 0;
  /** Reads the warning at index (0-based, in text order). line and type are
   *  as for GetRejection (line 0 and type 0 for a warning about no line);
   *  each output is written only when non-null.
   *  @return the reason, as for GetRejection; null, and nothing written,
   *  when index is not below GetWarningCount. */
  virtual const char* GetWarningAt(uint32_t index, uint32_t* line, char* type) = 0;
};

/**
 * Builds or edits one media section of an encoder's description. Returned by
 * ISdpEncoder::AddMedia for a new section and by ISdpEncoder::GetMediaEncoderAt
 * for any section, parsed ones included; valid until ISdpEncoder::RemoveMedia,
 * a Parse on the encoder, or the encoder's final Release. Each operation locks the section,
 * so it is safe against queries and Encode on other threads; no operation
 * renews the origin's session version. Nothing is reported: null texts,
 * negative lengths and failed allocations leave the section unchanged.
 *
 * Texts: a text and its length stand for the length bytes at text, copied
 * as they are. A text that holds a CR, an LF or a NUL within its length is
 * refused whole and changes nothing: written as it stands it would add lines
 * to the description or end one early. Only the length's bytes are looked
 * at, and none after a NUL; a text is never read beyond its length except
 * where an operation says it is read to its NUL. A text written as one token
 * of its line (the protocol text, the c= address) is refused the same way
 * when it holds a blank or a TAB, and a name written before a ':' (an
 * attribute name, a bandwidth type name) when it holds a ':' or an '=': it
 * would read back as other fields ("RTP/AVP 0 8" as a protocol and two
 * formats, "rtpmap:97 x" as an rtpmap line). Texts read by a parse are
 * not held to this: they are written as read.
 *
 * A parsed section writes its m= line as read: its media token ("text",
 * "metadata") until SetMediaType, its protocol ("RTP/SAVPF", "udptl") until
 * SetTransport, SetProfile or SetProtocolText, after which
 * the type or protocol is written from the codes (as for a built section: the
 * lower transport is not part of that text), and its formats until the format
 * operations change them.
 */
class ISdpMediaInfoEncoder {
public:
  /** Sets the section's i= text (length 0 gives an empty text). */
  virtual void SetInformation(const char* text, int32_t length) = 0;
  /** Sets the media type (SdpMediaType); any value is stored, and a code
   *  without a name of its own is written as "data". */
  virtual void SetMediaType(int32_t type) = 0;
  /** Sets the transport (SdpTransport) written before the profile: codes 0
   *  to 5 as RTP, UDP, TCP, RTCP, MP2T, RAW (UDP and TCP without a profile);
   *  any other code writes the section's protocol text in their place, and
   *  without a protocol text the section cannot be written (Encode fails). */
  virtual void SetTransport(int32_t transport) = 0;
  /** Sets the lower transport (SdpLowerTransport) that GetLowerTransport
   *  answers. It is not written: the m= line carries the transport and the
   *  profile only, so a lower transport such as TCP reaches the text only
   *  inside a protocol text (SetProtocolText("RTP/AVP/TCP", 11)). Unlike the
   *  other protocol setters it leaves a parsed section's protocol as read, so
   *  that a parsed "RTP/SAVPF" is not written as "RTP/AVP". */
  virtual void SetLowerTransport(int32_t lowerTransport) = 0;
  /** Sets the profile (SdpProfile), written after the transport: codes 0 to
   *  3 as /AVP, /H2221, /RAW, /DVBC, any other as nothing; never after UDP,
   *  TCP or a transport written as the protocol text. */
  virtual void SetProfile(int32_t profile) = 0;
  /** Sets a protocol text written as it stands (e.g. "RTP/SAVP"); the three
   *  codes become 65535. Nothing happens for a null text or a length of 0 or
   *  less; a later SetTransport with a code from 0 to 5 writes the codes
   *  (transport and profile) instead of the text again. */
  virtual void SetProtocolText(const char* text, int32_t length) = 0;
  /** Sets the port. */
  virtual void SetPort(int32_t port) = 0;
  /** Sets the number of ports (0 writes none). */
  virtual void SetNumPorts(int32_t numPorts) = 0;
  /** Does nothing; keeps the slot. */
  virtual void Reserved() = 0;
  /** Sets the k= method (SdpKeyMethod), creating the key when missing;
   *  written as ISdpEncoder::SetKeyMethod says. */
  virtual void SetKeyMethod(int32_t method) = 0;
  /** Sets the k= data, creating the key when missing (length 0: empty data).
   *  The k= line is written once the key has data, empty data included. */
  virtual void SetKeyData(const char* text, int32_t length) = 0;
  /** Removes the section's key (nothing when there is none). */
  virtual void RemoveKey() = 0;
  /** Appends a b= line: type name (AS, CT, RS, RR; any other, X-... or
   *  TIAS, kept whole and written as given) and a decimal value text read to
   *  its NUL (ignored when null or its length is 0 or less). Nothing happens
   *  for a null type name. */
  virtual void AddBandwidth(const char* typeName, const char* valueText, int32_t typeNameLength,
                            int32_t valueTextLength) = 0;
  /** Sets the type of the first b= line, creating the line when missing. */
  virtual void SetBandwidthType(const char* typeName, int32_t length) = 0;
  /** Sets the value of the first b= line, creating the line when missing (a
   *  line without a type is not written). */
  virtual void SetBandwidthValue(int32_t value) = 0;
  /** Removes the first b= line whose type matches typeName (by its first two
   *  letters, case ignored; X- and unknown names must also equal the stored
   *  name) and whose value equals valueText read as a decimal number. A null
   *  argument matches any; both null remove nothing. Both are read to their NUL. */
  virtual void RemoveBandwidth(const char* typeName, const char* valueText) = 0;
  /** Removes the first b= line (nothing when there is none). */
  virtual void RemoveFirstBandwidth() = 0;
  /** Sets the c= network type (SdpNetType), creating the connection when
   *  missing: 0 (IN) writes the line, 1 leaves it out, and any other value
   *  makes Encode fail. */
  virtual void SetConnectionNetType(int32_t netType) = 0;
  /** Sets the c= address type (SdpAddrType), creating the connection when
   *  missing (0 IP4, 1 IP6; a written line with any other, or without an
   *  address, makes Encode fail). */
  virtual void SetConnectionAddrType(int32_t addrType) = 0;
  /** Sets the c= address, creating the connection when missing. */
  virtual void SetConnectionAddress(const char* text, int32_t length) = 0;
  /** Sets the c= TTL (written when above 0). */
  virtual void SetConnectionTtl(uint8_t ttl) = 0;
  /** Sets the c= number of addresses (written after a TTL, when above 0). */
  virtual void SetConnectionNumAddresses(uint8_t numAddresses) = 0;
  /** Removes the section's connection (nothing when there is none). */
  virtual void RemoveConnection() = 0;
  /** Adds an a= pair (value may be null: a flag such as "recvonly"), always
   *  after every pair the section holds: no pair is replaced, whatever its
   *  name (two calls with one name give two a= lines, in call order). A name
   *  that begins "rtpmap" (or is a shorter beginning of it, any case) with a
   *  value also adds an rtpmap entry, whose payload type is written as a
   *  format of the m= line: as one of the rtpmap payload types while the
   *  section has no format of its own, else appended to its formats when
   *  they do not hold it yet; a value that is no rtpmap adds the pair only. Each pair is
   *  written as an a= line of its own (a value such as "96 a=1;b=2" makes one
   *  fmtp line). Nothing happens for a null name. */
  virtual void AddAttribute(const char* name, const char* value, int32_t nameLength,
                            int32_t valueLength) = 0;
  /** Removes the first pair named name (case-insensitive, read to its NUL;
   *  nameLength is not used) of each a= line until a line is left empty.
   *  Removing the "fmtp" that heads a parsed fmtp line removes the whole
   *  line, its format parameters with it (and the walk stops there).
   *  What the section derived from a removed line stays: its rtpmap entries
   *  (GetRtpMap, GetFirstPayloadType, GetEncodingId) and the codec
   *  configuration of a parse (GetCodecConfig), until the next Parse.
   *  Nothing happens for a null name. */
  virtual void RemoveAttribute(const char* name, int32_t nameLength) = 0;
  /** @return the section's query interface (the pointer RemoveMedia takes),
   *  valid as long as the section. */
  virtual ISdpMediaInfo* GetMediaInfo() = 0;
  /** Appends one format to the m= line's format list: a payload type ("96")
   *  or any other token ("webrtc-datachannel", "t38"), written as given, in
   *  the order added. A section with formats of its own writes exactly them;
   *  one without writes the payload types of its rtpmap entries; one with
   *  neither cannot be written (Encode fails).
   *  @return 0 when the format was added; -1, with nothing changed, for a
   *  null text, a length below 1, a text holding a blank, TAB, CR, LF, VT,
   *  FF or NUL within its length (it would not come back as one token), or
   *  when storage runs out. */
  virtual int32_t AddFormat(const char* text, int32_t length) = 0;
  /** Empties the format list (of a parsed section too); the rtpmap entries
   *  stay, and give the formats again while no other is added. */
  virtual void RemoveFormats() = 0;
  /** Removes every pair named name (case-insensitive, read to its NUL;
   *  nameLength is not used) from every a= line of the section, in one pass
   *  over its lines (RemoveAttribute removes one per line and stops at the
   *  first line it empties). A line that had pairs and is left without any
   *  goes; removing the "fmtp" that heads a parsed fmtp line removes the
   *  whole line, its format parameters with it. rtpmap entries stay.
   *  Nothing happens for a null name. */
  virtual void RemoveEveryAttribute(const char* name, int32_t nameLength) = 0;

protected:
  virtual ~ISdpMediaInfoEncoder() {}
};

/**
 * Builds or edits a session description and writes it as SDP text. Created by
 * GetSdpEncoderInterface with a count of 1 and an origin holding a fresh
 * session id (no address yet: Encode fails until SetOriginAddress). Every
 * change except SetOriginSessionVersion, AddBandwidth and RemoveBandwidth
 * renews the origin's session version, even when its arguments are refused:
 * to the clock's value (NTP seconds, rising within the process), or to the
 * version held plus one when that is higher (a parsed version above the
 * clock, also one beyond the signed range, is never renewed downwards).
 * Operations are serialised on the encoder's lock and also take the
 * document's lock, so they are safe against queries through the decoder
 * interface that Encode returns - but each change may free strings that a
 * query handed out before it.
 *
 * Text setters take a text and a signed length and copy the length bytes at
 * text as they are. Nothing changes for a null text or a length of 0 or less
 * (SetOriginAddress also takes length 0), for a text that holds a CR, an LF
 * or a NUL within its length (written as it stands it would add lines to the
 * description or end one early; only the length's bytes are looked at, and
 * none after a NUL), nor when storage cannot be obtained: a setter whose
 * allocation is refused leaves every line as it was. The same holds for
 * every text an operation takes (attribute names and values, bandwidth type
 * names and value texts, the decimal texts of SetStartTime and SetStopTime).
 * Nothing changes either for an origin or c= address that holds a blank or a
 * TAB (it is written as one token), nor for an attribute name or a bandwidth
 * type name that holds a ':' or an '=' (a reader ends the name there).
 * Texts read by a parse are not held to this: they are written as read.
 * Nothing is reported; Encode tells whether the result is writable.
 */
class ISdpEncoder : public INetRefCounted {
public:
  /** Sets the v= value. */
  virtual void SetVersion(int32_t version) = 0;
  /** Sets the s= text. The s= line is always written: without a text (or
   *  after RemoveSessionName) as "s= ", a single space (RFC 8866, 5.3). */
  virtual void SetSessionName(const char* text, int32_t length) = 0;
  /** Sets the session-level i= text. */
  virtual void SetSessionInformation(const char* text, int32_t length) = 0;
  /** Sets the u= text. */
  virtual void SetUri(const char* text, int32_t length) = 0;
  /** Sets the o= user name; spaces in it are written as underscores. Without
   *  one the line says "-". */
  virtual void SetOriginUserName(const char* text, int32_t length) = 0;
  /** Sets the o= session id. */
  virtual void SetOriginSessionId(int64_t id) = 0;
  /** Sets the session version without renewing it; kept until the next change. */
  virtual void SetOriginSessionVersion(int64_t version) = 0;
  /** Sets the o= network type (the line always says IN). */
  virtual void SetOriginNetType(int32_t netType) = 0;
  /** Sets the o= address type (1 writes IP6, anything else IP4). */
  virtual void SetOriginAddrType(int32_t addrType) = 0;
  /** Sets the o= address. Length 0 sets an empty address. Encode fails while
   *  the origin has no address. */
  virtual void SetOriginAddress(const char* text, int32_t length) = 0;
  /** Sets the session c= network type (0 writes the line, 1 leaves it out,
   *  anything else makes Encode fail), creating the connection when missing. */
  virtual void SetConnectionNetType(int32_t netType) = 0;
  /** Sets the session c= address type (0 IP4, 1 IP6; a written line with any
   *  other, or without an address, makes Encode fail), creating the
   *  connection when missing. */
  virtual void SetConnectionAddrType(int32_t addrType) = 0;
  /** Sets the session c= address, creating the connection when missing. */
  virtual void SetConnectionAddress(const char* text, int32_t length) = 0;
  /** Sets the session c= TTL (written when above 0). */
  virtual void SetConnectionTtl(uint8_t ttl) = 0;
  /** Sets the session c= number of addresses (written after a TTL, when above 0). */
  virtual void SetConnectionNumAddresses(uint8_t numAddresses) = 0;
  /** Sets the session k= method (SdpKeyMethod), creating the key when
   *  missing; codes 1 to 3 are written as base64, uri, prompt, and 0 and any
   *  other code as clear. */
  virtual void SetKeyMethod(int32_t method) = 0;
  /** Sets the session k= data, creating the key when missing. The k= line is
   *  written once the key has data. */
  virtual void SetKeyData(const char* text, int32_t length) = 0;
  /** Appends an e= line, replacing an entry equal without regard to case
   *  (compared with the text read to its NUL); the new entry comes last. */
  virtual void AddEmail(const char* text, int32_t length) = 0;
  /** Appends a p= line, replacing an entry equal without regard to case. */
  virtual void AddPhone(const char* text, int32_t length) = 0;
  /** Adds a session a= pair (value may be null: a flag). All session
   *  attributes added here live in one a= line object, after every a= line
   *  a Parse on the encoder read, and each is added after the pairs added
   *  before it: no pair is replaced, whatever its name (two calls with one
   *  name give two a= lines, in call order). Nothing happens for a null name
   *  or a name length below 1. */
  virtual void AddAttribute(const char* name, const char* value, int32_t nameLength,
                            int32_t valueLength) = 0;
  /** Appends a session b= line: type name (AS, CT, RS, RR; any other, X-...
   *  or TIAS, kept whole and written as given) and a decimal value text read
   *  to its NUL (ignored when null or its length is 0 or less). Nothing
   *  happens for a null type name. Does not renew the session version. */
  virtual void AddBandwidth(const char* typeName, const char* valueText, int32_t typeNameLength,
                            int32_t valueTextLength) = 0;
  /** Sets the type of the first session b= line, creating the line when missing. */
  virtual void SetBandwidthType(const char* typeName, int32_t length) = 0;
  /** Sets the value of the first session b= line, creating the line when
   *  missing (a line without a type is not written). */
  virtual void SetBandwidthValue(int32_t value) = 0;
  /** Adds an empty media section (type SDP_MEDIA_CONTROL, port 0, RTP/AVP),
   *  owned by the encoder; it can be written once it has a format
   *  (ISdpMediaInfoEncoder::AddFormat) or an rtpmap attribute.
   *  @return its encoder interface; null when it cannot be allocated or the
   *  encoder holds no document (after a failed Parse on its decoder side). */
  virtual ISdpMediaInfoEncoder* AddMedia() = 0;
  /** Sets the start time of the first t= line from a decimal text read to its
   *  NUL (creating the line when missing). A t= line made here with a negative
   *  start is not written; when no t= line is written, "t=0 0" is. A start
   *  without a stop time is written with the stop 0 ("t=5 0", a session
   *  without an end), while GetStopTime still answers -1. */
  virtual void SetStartTime(const char* text, int32_t length) = 0;
  /** Sets the stop time of the first t= line from a decimal text read to its
   *  NUL (creating the line when missing). */
  virtual void SetStopTime(const char* text, int32_t length) = 0;
  /** Removes the session key. */
  virtual void RemoveKey() = 0;
  /** Removes the first e= entry equal to text without regard to case (text
   *  read to its NUL; null removes nothing). */
  virtual void RemoveEmail(const char* text) = 0;
  /** Removes the first p= entry equal to text without regard to case. */
  virtual void RemovePhone(const char* text) = 0;
  /** Removes the first pair named exactly name (byte for byte: letter case
   *  counts here, unlike in a section's RemoveAttribute) of each session a=
   *  line until a line is left empty (null removes nothing). Removing the
   *  "fmtp" that heads a parsed fmtp line removes the whole line, its format
   *  parameters with it (and the walk stops there). */
  virtual void RemoveAttribute(const char* name) = 0;
  /** Removes the session i= text. */
  virtual void RemoveSessionInformation() = 0;
  /** Removes the u= text. */
  virtual void RemoveUri() = 0;
  /** Removes the s= text; the s= line is then written as "s= ". */
  virtual void RemoveSessionName() = 0;
  /** Removes the first session b= line that matches typeName (by its first two
   *  letters, case ignored; X- and unknown names must also equal the stored
   *  name) and valueText read as a decimal number; a null argument matches
   *  any, both null remove nothing. Does not renew the version. */
  virtual void RemoveBandwidth(const char* typeName, const char* valueText) = 0;
  /** Removes the first session b= line. */
  virtual void RemoveFirstBandwidth() = 0;
  /** Destroys the section whose ISdpMediaInfo is media (from GetMediaInfo, or
   *  a section of a text parsed on the encoder); its ISdpMediaInfoEncoder and
   *  ISdpMediaInfo pointers are invalid afterwards. Null or an unknown
   *  pointer changes nothing but the session version. */
  virtual void RemoveMedia(ISdpMediaInfo* media) = 0;
  /** Writes the whole description (lines ended by CR LF, in a fixed order)
   *  and keeps the text in the document. Does not renew the version; encoding
   *  twice without a change gives the same text. The s= and t= lines are
   *  always written ("s= " without a name, "t=0 0" without a time,
   *  "t=<start> 0" for a start without a stop time); every t= line with its
   *  r= and then z= lines, in seconds. What a Parse on the encoder read and
   *  no change touched since comes back as read: the o=
   *  line whole (once a change renews the version, its id token still as
   *  read, also beyond 2^63 - 1 or not decimal, where the queries answer a
   *  saturated number or 0), unknown b= type names, k= lines. A c= line that
   *  a tolerant Parse read without address type or address is left out, so
   *  that no receiver is handed a "c=IN"; an empty user name of an o= line
   *  written from its values is written "-".
   *  @return the object's decoder interface (no reference added: do not
   *  Release it separately), whose GetSdpText yields the text - valid until
   *  the next Encode, change or Release; null when the origin has no address,
   *  a connection line cannot be written, a section has a transport code
   *  without a word and no protocol text, a section has no format at all
   *  (none on its m= line or given by AddFormat, and no rtpmap entry),
   *  storage runs out, or there is no document. A parsed section writes its
   *  m= line's formats and protocol as read (until a protocol setter changes
   *  them) and each fmtp line as one line; within a section the lines come
   *  in the order m, i, c, b, k, a. */
  virtual ISdpDecoder* Encode() = 0;
  /** The encoder interface of the media section at index, in m= line order:
   *  a section that AddMedia made or one that a Parse on the encoder's
   *  decoder side read, which is then edited like a built one (its port, its
   *  c=, b= and k= lines, its attributes, its protocol...). Attributes that
   *  AddAttribute adds to a parsed section go on lines after those it was
   *  parsed with. The pointer is what AddMedia would have returned for the
   *  section, valid until RemoveMedia of it, the next Parse, or the last
   *  Release; its GetMediaInfo is the decoder side's GetMediaAt(index).
   *  Does not renew the session version (section changes never do).
   *  @return null when index is not below the number of sections (walk up
   *  to the first null to visit them all) or the encoder holds no document
   *  (after a failed Parse). */
  virtual ISdpMediaInfoEncoder* GetMediaEncoderAt(uint32_t index) = 0;
  /** Removes every session pair named exactly name (byte for byte, as
   *  RemoveAttribute compares) from every session a= line, in one pass over
   *  the lines; a line that had pairs and is left without any goes, and so
   *  does a parsed fmtp line whose heading "fmtp" is removed. Renews the
   *  session version; nothing else happens for a null name. */
  virtual void RemoveEveryAttribute(const char* name) = 0;

  /* The diagnostics of a Parse on the encoder's decoder side, answered as
   * the same operations of ISdpDecoder answer them (the decoder interface
   * that Encode returns gives the same answers). None of them renews the
   * session version; each takes the encoder's lock. A Parse replaces the
   * record; a change or an Encode leaves it as it is. */

  /** As ISdpDecoder::SetTolerant: the mode of the following Parse calls on
   *  this encoder (default false, strict). */
  virtual void SetTolerant(bool tolerant) = 0;
  /** As ISdpDecoder::IsTolerant. */
  virtual bool IsTolerant() = 0;
  /** As ISdpDecoder::GetRejection: why the last Parse on this encoder
   *  failed; null when it succeeded or none was made (an encoder that was
   *  only built has none). */
  virtual const char* GetRejection(uint32_t* line, char* type) = 0;
  /** As ISdpDecoder::GetWarningCount, for the last Parse on this encoder. */
  virtual uint32_t GetWarningCount() = 0;
  /** As ISdpDecoder::GetWarningAt, for the last Parse on this encoder. */
  virtual const char* GetWarningAt(uint32_t index, uint32_t* line, char* type) = 0;
};

} // namespace NetworkStreaming
} // namespace Plexwood

#endif
