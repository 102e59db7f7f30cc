/*
 * px_parser_sdp - the six abstract interfaces through which a host reaches
 * every object of the library. Each is a list of virtual operations in a fixed
 * slot order; do not reorder. Usable from C++11.
 *
 * Ownership in one sentence: every pointer an operation hands out stays owned
 * by the library and is valid until the next Parse, the next change through an
 * encoder, or the final Release of the top-level object; the one exception is
 * the offset array of ISdpDecoder::GetRepeat, which the caller frees.
 */
#ifndef PX_PARSER_SDP_SDP_INTERFACES_H
#define PX_PARSER_SDP_SDP_INTERFACES_H

#include "sdp_types.h"

namespace Plexwood {
namespace NetworkStreaming {

/**
 * Reference counting of the two top-level objects (decoder and encoder).
 * Counts are plain integers: AddRef and Release of one object must not race.
 */
class INetRefCounted {
public:
  /** Adds a reference; returns the new count. */
  virtual uint32_t AddRef() = 0;
  /** Drops a reference; returns the new count, 0 when the object was deleted. */
  virtual uint32_t Release() = 0;

protected:
  /** Objects are deleted by their last Release, never by the host. */
  virtual ~INetRefCounted() {}
};

class ISdpMediaInfo;
class ISdpMediaInfoEncoder;

/**
 * One rtpmap entry of a media section (a=rtpmap:<pt> <name>/<rate>[/<ch>]).
 * Owned by its section; no lock, no reference count.
 */
class ISdpMediaRtpMap {
public:
  /** Encoding identifier (SdpEncodingId) of the name, or the payload type
   *  when the name is not in the table. */
  virtual int32_t GetEncodingId() = 0;
  /** Payload type (the leading number). */
  virtual int32_t GetPayloadType() = 0;
  /** Clock rate in Hz. */
  virtual int32_t GetClockRate() = 0;
  /** Number of channels (0 to 255); 0 when the value gives none. */
  virtual int32_t GetChannels() = 0;

protected:
  virtual ~ISdpMediaRtpMap() {}
};

/**
 * Read access to one media section (an m= line and the i=, c=, b=, k= and a=
 * lines that follow it). Owned by its document; no reference count. Every
 * operation except GetTrackId, GetEncodingId and GetRtpMapText locks the
 * section for its own duration; those three lock through FindAttribute.
 * Queries never fail: a missing item or an index out of range gives the
 * stated default. Output pointers must be valid (they are written unchecked).
 */
class ISdpMediaInfo {
public:
  /** Media type (SdpMediaType); SDP_MEDIA_CONTROL for an unknown token. */
  virtual int32_t GetMediaType() = 0;
  /** Transport code (SdpTransport). */
  virtual int32_t GetTransport() = 0;
  /** Profile code (SdpProfile). */
  virtual int32_t GetProfile() = 0;
  /** Lower transport code (SdpLowerTransport). */
  virtual int32_t GetLowerTransport() = 0;
  /** Port of the m= line. */
  virtual int32_t GetPort() = 0;
  /** Number of ports written after "port/"; 0 when none. */
  virtual int32_t GetNumPorts() = 0;
  /** Payload type of the first rtpmap entry; 255 when there is none. */
  virtual int32_t GetFirstPayloadType() = 0;
  /** Protocol token as written (e.g. "RTP/AVP"); null when none. */
  virtual const char* GetProtocolText() = 0;
  /** rtpmap entry at index; null when index is out of range. */
  virtual ISdpMediaRtpMap* GetRtpMap(uint32_t index) = 0;
  /** Format number at index of the m= line; 255 when out of range. */
  virtual int32_t GetFormat(uint32_t index) = 0;
  /** Number after the first '=' of the control attribute (trackID=2 gives 2);
   *  the section's position in the document when there is none. */
  virtual int32_t GetTrackId() = 0;
  /** The section's i= text; null when none. */
  virtual const char* GetInformation() = 0;
  /** 0 and the key data (may be null) and method when the section has a k=
   *  line; -1 and nothing written otherwise. */
  virtual int32_t GetKey(const char** keyData, int32_t* method) = 0;
  /** 0 and the first b= line's value, type and type name; -1 when none. */
  virtual int32_t GetFirstBandwidth(int32_t* value, int32_t* type, const char** typeName) = 0;
  /** As GetFirstBandwidth for the b= line at index; -1 when out of range. */
  virtual int32_t GetBandwidth(uint32_t index, int32_t* value, int32_t* type,
                               const char** typeName) = 0;
  /** Number of addresses of the section's c= line; -1 when none. */
  virtual int32_t GetConnectionNumAddresses() = 0;
  /** TTL of the section's c= line; -1 when none. */
  virtual int32_t GetConnectionTtl() = 0;
  /** Address of the section's c= line; null when none. */
  virtual const char* GetConnectionAddress() = 0;
  /** Address type (SdpAddrType) of the section's c= line; 2 when none. */
  virtual int32_t GetConnectionAddrType() = 0;
  /** Network type (SdpNetType) of the section's c= line; 1 when none. */
  virtual int32_t GetConnectionNetType() = 0;
  /** 0 and the pair at pairIndex of the a= line at fieldIndex (the value may
   *  be null); -1 and nothing written when either index is out of range. */
  virtual int32_t GetAttributePair(uint32_t fieldIndex, uint32_t pairIndex, const char** name,
                                   const char** value) = 0;
  /** Number of pairs of the a= line at fieldIndex; -1 when there is none. */
  virtual int32_t GetAttributePairCount(uint32_t fieldIndex) = 0;
  /** Value of the first pair, over all a= lines in order, whose name is a
   *  case-insensitive prefix of name; null when none (or when that pair has
   *  no value). */
  virtual const char* FindAttribute(const char* name) = 0;
  /** Encoding identifier (SdpEncodingId) of the first rtpmap attribute's text;
   *  the first entry's payload type when no name is known; the first format
   *  (or 255) without rtpmap attribute. */
  virtual int32_t GetEncodingId() = 0;
  /** Text of the first rtpmap attribute (e.g. "96 H264/90000"); null when none. */
  virtual const char* GetRtpMapText() = 0;
  /** Decoded codec configuration (Annex B parameter sets for H.264/H.265,
   *  config bytes for MPEG-4); *length is always set (0 when none). */
  virtual const uint8_t* GetCodecConfig(uint32_t* length) = 0;

protected:
  /** Sections are deleted by their document only. */
  virtual ~ISdpMediaInfo() {}
};

/**
 * Parses one session description and reads it back. Created by
 * GetSdpDecoderInterface with a count of 1. Queries from several threads at
 * once are safe; Parse and Release must not run while another thread uses the
 * same decoder. Queries never fail: they return the stated default.
 */
class ISdpDecoder : public INetRefCounted {
public:
  /** Drops the current document, then parses length bytes of text (which need
   *  not be NUL-terminated and are never changed). Returns true when a whole
   *  document was built; on false the decoder holds no document. */
  virtual bool Parse(const char* text, uint32_t length) = 0;
  /** v= value; -1 when no document. */
  virtual int32_t GetVersion() = 0;
  /** o= user name; null when none. */
  virtual const char* GetOriginUserName() = 0;
  /** o= session id; -1 when no origin. */
  virtual int64_t GetOriginSessionId() = 0;
  /** o= session version; -1 when no origin. */
  virtual int64_t GetOriginSessionVersion() = 0;
  /** o= unicast address; null when none. */
  virtual const char* GetOriginAddress() = 0;
  /** o= address type (SdpAddrType); 0 when no origin. */
  virtual int32_t GetOriginAddrType() = 0;
  /** o= network type (SdpNetType); 0 when no origin. */
  virtual int32_t GetOriginNetType() = 0;
  /** s= value; null when none. */
  virtual const char* GetSessionName() = 0;
  /** u= value; null when none. */
  virtual const char* GetUri() = 0;
  /** Session i= value; null when none. */
  virtual const char* GetInformation() = 0;
  /** Type name of the first session b= line (experimental types only); null otherwise. */
  virtual const char* GetBandwidthTypeName() = 0;
  /** Value of the first session b= line; 0 when none. */
  virtual int32_t GetBandwidthValue() = 0;
  /** Type (SdpBandwidthType) of the first session b= line; 0 when none. */
  virtual int32_t GetBandwidthType() = 0;
  /** 0 and the values of the session b= line at index (each output written
   *  only when non-null); -1 when there is none. */
  virtual int32_t GetBandwidthAt(uint32_t index, int32_t* value, int32_t* type,
                                 const char** typeName) = 0;
  /** Start time of the first t= line; -1 when none. */
  virtual int64_t GetStartTime() = 0;
  /** Stop time of the first t= line; -1 when none. */
  virtual int64_t GetStopTime() = 0;
  /** 0 and one adjustment of a z= line of the t= line at timeIndex.
   *  -1 no document or timeIndex out of range, -2 zoneIndex out of range,
   *  -3 adjustmentIndex out of range, -4 missing time description. */
  virtual int32_t GetZoneAdjustment(uint32_t timeIndex, uint32_t zoneIndex,
                                    uint32_t adjustmentIndex, int64_t* time, int64_t* offset,
                                    int64_t* adjustedTime) = 0;
  /** 0 and one r= line of the t= line at timeIndex. *offsets receives an array
   *  of *offsetCount values allocated with the decoder's malloc hook, which
   *  the caller frees with the matching free hook. -1 no document,
   *  -2 timeIndex out of range, -3 repeatIndex out of range,
   *  -4 the array could not be allocated (*offsets null, *offsetCount 0). */
  virtual int32_t GetRepeat(uint32_t timeIndex, uint32_t repeatIndex, uint32_t* offsetCount,
                            int64_t* activeDuration, int64_t* repeatInterval,
                            int64_t** offsets) = 0;
  /** Session c= address; null when none. */
  virtual const char* GetConnectionAddress() = 0;
  /** Session c= address type; 2 (SDP_ADDR_NONE) when none. */
  virtual int32_t GetConnectionAddrType() = 0;
  /** Session c= network type; 1 (SDP_NET_NONE) when none. */
  virtual int32_t GetConnectionNetType() = 0;
  /** Session c= number of addresses; 0 when none. */
  virtual int32_t GetConnectionNumAddresses() = 0;
  /** Session c= TTL; 0 when none. */
  virtual int32_t GetConnectionTtl() = 0;
  /** Number of media sections; 0 when no document. */
  virtual uint32_t GetMediaCount() = 0;
  /** First media section whose GetTrackId equals id; null when none. */
  virtual ISdpMediaInfo* FindMediaByTrackId(int32_t id) = 0;
  /** Media section at index; null when out of range. */
  virtual ISdpMediaInfo* GetMediaAt(uint32_t index) = 0;
  /** e= value at index; null when out of range. */
  virtual const char* GetEmail(uint32_t index) = 0;
  /** p= value at index; null when out of range. */
  virtual const char* GetPhone(uint32_t index) = 0;
  /** 0 and the pair at pairIndex of the session a= line at fieldIndex (value
   *  may be null); -1 when any of them is missing. */
  virtual int32_t GetAttributePair(uint32_t fieldIndex, uint32_t pairIndex, const char** name,
                                   const char** value) = 0;
  /** Pairs of the session a= line at fieldIndex; 0 when no document, -1 when no such line. */
  virtual int32_t GetAttributePairCount(uint32_t fieldIndex) = 0;
  /** Value of the first session attribute pair whose name is a
   *  case-insensitive prefix of name; null when none. */
  virtual const char* FindAttributeValue(const char* name) = 0;
  /** Session key data (only an encoder's document has one); null when none. */
  virtual const char* GetKeyData() = 0;
  /** Session key method (SdpKeyMethod); 0 when none. */
  virtual int32_t GetKeyMethod() = 0;
  /** Whether the decoder holds a parsed (or encoded) document. */
  virtual bool IsParsed() = 0;
  /** The stored copy of the text that was parsed (or encoded), with *length
   *  set; null and *length untouched when none, when length is null, or when
   *  the text had 5 bytes or fewer. */
  virtual const char* GetSdpText(uint32_t* length) = 0;
};

/**
 * Builds one media section of an encoder's description. Returned by
 * ISdpEncoder::AddMedia; valid until ISdpEncoder::RemoveMedia, a Parse on the
 * encoder, or the encoder's final Release. Nothing is reported: null texts,
 * negative lengths and failed allocations leave the section unchanged. Text
 * and length arguments copy at most length bytes, stopping at a NUL.
 */
class ISdpMediaInfoEncoder {
public:
  /** Sets the section's i= text (length 0 gives an empty text). */
  virtual void SetInformation(const char* text, int32_t length) = 0;
  /** Sets the media type (SdpMediaType). */
  virtual void SetMediaType(int32_t type) = 0;
  /** Sets the transport (SdpTransport). */
  virtual void SetTransport(int32_t transport) = 0;
  /** Sets the lower transport (SdpLowerTransport). */
  virtual void SetLowerTransport(int32_t lowerTransport) = 0;
  /** Sets the profile (SdpProfile). */
  virtual void SetProfile(int32_t profile) = 0;
  /** Sets a protocol text written as it stands; the three codes become 65535. */
  virtual void SetProtocolText(const char* text, int32_t length) = 0;
  /** Sets the port. */
  virtual void SetPort(int32_t port) = 0;
  /** Sets the number of ports (0 writes none). */
  virtual void SetNumPorts(int32_t numPorts) = 0;
  /** Does nothing; keeps the slot. */
  virtual void Reserved() = 0;
  /** Sets the k= method (SdpKeyMethod), creating the key when missing. */
  virtual void SetKeyMethod(int32_t method) = 0;
  /** Sets the k= data, creating the key when missing. */
  virtual void SetKeyData(const char* text, int32_t length) = 0;
  /** Removes the section's key. */
  virtual void RemoveKey() = 0;
  /** Appends a b= line: type name (AS, CT, RS, RR or X-...) and decimal value text. */
  virtual void AddBandwidth(const char* typeName, const char* valueText, int32_t typeNameLength,
                            int32_t valueTextLength) = 0;
  /** Sets the type of the first b= line (created when missing). */
  virtual void SetBandwidthType(const char* typeName, int32_t length) = 0;
  /** Sets the value of the first b= line (created when missing). */
  virtual void SetBandwidthValue(int32_t value) = 0;
  /** Removes the first b= line matching the type name and/or value text (null matches any). */
  virtual void RemoveBandwidth(const char* typeName, const char* valueText) = 0;
  /** Removes the first b= line. */
  virtual void RemoveFirstBandwidth() = 0;
  /** Sets the c= network type (SdpNetType), creating the connection when missing. */
  virtual void SetConnectionNetType(int32_t netType) = 0;
  /** Sets the c= address type (SdpAddrType). */
  virtual void SetConnectionAddrType(int32_t addrType) = 0;
  /** Sets the c= address. */
  virtual void SetConnectionAddress(const char* text, int32_t length) = 0;
  /** Sets the c= TTL. */
  virtual void SetConnectionTtl(uint8_t ttl) = 0;
  /** Sets the c= number of addresses. */
  virtual void SetConnectionNumAddresses(uint8_t numAddresses) = 0;
  /** Removes the section's connection. */
  virtual void RemoveConnection() = 0;
  /** Adds an a= pair; an rtpmap attribute also adds an rtpmap entry, whose
   *  payload type is written as a format of the m= line. */
  virtual void AddAttribute(const char* name, const char* value, int32_t nameLength,
                            int32_t valueLength) = 0;
  /** Removes the first pair named name (case-insensitive) of each a= line
   *  until a line is left empty. */
  virtual void RemoveAttribute(const char* name, int32_t nameLength) = 0;
  /** The section's query interface (the pointer RemoveMedia takes). */
  virtual ISdpMediaInfo* GetMediaInfo() = 0;

protected:
  virtual ~ISdpMediaInfoEncoder() {}
};

/**
 * Builds or edits a session description and writes it as SDP text. Created by
 * GetSdpEncoderInterface with a count of 1 and a fresh origin session id.
 * Every change except SetOriginSessionVersion, AddBandwidth and
 * RemoveBandwidth renews the origin's session version. Operations are
 * serialised on the encoder's lock and are safe against queries through the
 * decoder interface that Encode returns.
 */
class ISdpEncoder : public INetRefCounted {
public:
  virtual void SetVersion(int32_t version) = 0;
  virtual void SetSessionName(const char* text, int32_t length) = 0;
  virtual void SetSessionInformation(const char* text, int32_t length) = 0;
  virtual void SetUri(const char* text, int32_t length) = 0;
  /** Spaces in the user name are written as underscores. */
  virtual void SetOriginUserName(const char* text, int32_t length) = 0;
  virtual void SetOriginSessionId(int64_t id) = 0;
  /** Sets the session version without renewing it; kept until the next change. */
  virtual void SetOriginSessionVersion(int64_t version) = 0;
  virtual void SetOriginNetType(int32_t netType) = 0;
  virtual void SetOriginAddrType(int32_t addrType) = 0;
  /** Length 0 sets an empty address. Encode fails while the origin has no address. */
  virtual void SetOriginAddress(const char* text, int32_t length) = 0;
  virtual void SetConnectionNetType(int32_t netType) = 0;
  virtual void SetConnectionAddrType(int32_t addrType) = 0;
  virtual void SetConnectionAddress(const char* text, int32_t length) = 0;
  virtual void SetConnectionTtl(uint8_t ttl) = 0;
  virtual void SetConnectionNumAddresses(uint8_t numAddresses) = 0;
  virtual void SetKeyMethod(int32_t method) = 0;
  virtual void SetKeyData(const char* text, int32_t length) = 0;
  /** Appends an e= line, replacing an entry equal without regard to case. */
  virtual void AddEmail(const char* text, int32_t length) = 0;
  /** Appends a p= line, replacing an entry equal without regard to case. */
  virtual void AddPhone(const char* text, int32_t length) = 0;
  virtual void AddAttribute(const char* name, const char* value, int32_t nameLength,
                            int32_t valueLength) = 0;
  /** Appends a session b= line; does not renew the session version. */
  virtual void AddBandwidth(const char* typeName, const char* valueText, int32_t typeNameLength,
                            int32_t valueTextLength) = 0;
  virtual void SetBandwidthType(const char* typeName, int32_t length) = 0;
  virtual void SetBandwidthValue(int32_t value) = 0;
  /** Adds an empty media section; null when it cannot be allocated. */
  virtual ISdpMediaInfoEncoder* AddMedia() = 0;
  /** Start time of the first t= line, as decimal text. */
  virtual void SetStartTime(const char* text, int32_t length) = 0;
  /** Stop time of the first t= line, as decimal text. */
  virtual void SetStopTime(const char* text, int32_t length) = 0;
  virtual void RemoveKey() = 0;
  virtual void RemoveEmail(const char* text) = 0;
  virtual void RemovePhone(const char* text) = 0;
  virtual void RemoveAttribute(const char* name) = 0;
  virtual void RemoveSessionInformation() = 0;
  virtual void RemoveUri() = 0;
  virtual void RemoveSessionName() = 0;
  /** Removes the first matching session b= line; does not renew the version. */
  virtual void RemoveBandwidth(const char* typeName, const char* valueText) = 0;
  virtual void RemoveFirstBandwidth() = 0;
  /** Destroys the section whose ISdpMediaInfo is media. */
  virtual void RemoveMedia(ISdpMediaInfo* media) = 0;
  /** Writes the description; returns the object's decoder interface (no
   *  reference added), whose GetSdpText yields the text, or null on failure. */
  virtual ISdpDecoder* Encode() = 0;
};

} // namespace NetworkStreaming
} // namespace Plexwood

#endif
