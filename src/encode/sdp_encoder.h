// CSdpEncoder: the ISdpEncoder behind GetSdpEncoderInterface.
//
// An encoder is a decoder with a second interface: it starts with an empty
// document whose origin carries a fresh session id, changes that document
// through the document's setters, and writes it as SDP text (Encode). Every
// query of the decoder side answers about the same document.
//
// Every change except SetOriginSessionVersion, AddBandwidth and
// RemoveBandwidth first renews the origin's session version, so that a peer
// can tell an edited description from the one it already has.
//
// Locking: the encoder's m_lock serialises its operations (and Encode holds
// it for the whole generation); the document's setters and getters then take
// the document's lock, and section queries their section's lock - always
// encoder first, then document, then section, never the other way round.
//
// The writer (session_writer.cpp, media_writer.cpp) writes, in this order:
//   v= o= s= i= u= e=* p=* c= b=* (t= r=* z=*)+ k= a=*   then per media section:
//   m= i= b=* c= k= a=*
// Encode takes the document's lock once for the whole generation, the writer
// each section's lock once for its section, and it then reads the model through the
// unlocked accessors, which answer exactly what the decoder's queries answer:
// a parsed description is written exactly like one built with the setters,
// without a lock round trip per value.
#pragma once

#include <stdexcept> // std::length_error, caught by the list appends

#include "encode/text_buffer.h"
#include "frame/sdp_allocator.h"
#include "frame/sdp_lock.h"
#include "parse/sdp_decoder.h"

#include <px_parser_sdp/sdp_interfaces.h>

#include <cstdint>

class CSdpAttributeLine;
class CSdpBandwidthField;
class CSdpConnectionField;
class CSdpDocument;
class CSdpKeyField;
class CSdpMediaAttributeLine;
class CSdpMediaDescriptor;
class CSdpMediaEncoder;
class CSdpTimeField;

class CSdpEncoder : public CSdpDecoder, public Plexwood::NetworkStreaming::ISdpEncoder {
public:
  using ISdpDecoder = Plexwood::NetworkStreaming::ISdpDecoder;
  using ISdpMediaInfoEncoder = Plexwood::NetworkStreaming::ISdpMediaInfoEncoder;

  // An encoder without a document: Create makes the whole object.
  explicit CSdpEncoder(px::SdpResourceCallback getRc);
  ~CSdpEncoder() override;

  // The encoder of GetSdpEncoderInterface, whole or not at all: the object,
  // its document and the document's origin with a fresh session id. Null when
  // any of them cannot be allocated (nothing is left behind).
  static CSdpEncoder* Create(px::SdpResourceCallback getRc);
  CSdpEncoder(const CSdpEncoder&) = delete;
  CSdpEncoder& operator=(const CSdpEncoder&) = delete;

  // One count for both interfaces.
  uint32_t AddRef() override;
  uint32_t Release() override;

  // Replaces the document (and with it every section AddMedia made).
  bool Parse(const char* text, uint32_t length) override;
  // The diagnostics, for both interfaces: the decoder's, under the lock.
  void SetTolerant(bool tolerant) override;
  bool IsTolerant() override;
  const char* GetRejection(uint32_t* line, char* type) override;
  uint32_t GetWarningCount() override;
  const char* GetWarningAt(uint32_t index, uint32_t* line, char* type) override;

  // ISdpEncoder, in declaration order.
  void SetVersion(int32_t version) override;
  void SetSessionName(const char* text, int32_t length) override;
  void SetSessionInformation(const char* text, int32_t length) override;
  void SetUri(const char* text, int32_t length) override;
  void SetOriginUserName(const char* text, int32_t length) override;
  void SetOriginSessionId(int64_t id) override;
  void SetOriginSessionVersion(int64_t version) override;
  void SetOriginNetType(int32_t netType) override;
  void SetOriginAddrType(int32_t addrType) override;
  void SetOriginAddress(const char* text, int32_t length) override;
  void SetConnectionNetType(int32_t netType) override;
  void SetConnectionAddrType(int32_t addrType) override;
  void SetConnectionAddress(const char* text, int32_t length) override;
  void SetConnectionTtl(uint8_t ttl) override;
  void SetConnectionNumAddresses(uint8_t numAddresses) override;
  void SetKeyMethod(int32_t method) override;
  void SetKeyData(const char* text, int32_t length) override;
  void AddEmail(const char* text, int32_t length) override;
  void AddPhone(const char* text, int32_t length) override;
  void AddAttribute(const char* name, const char* value, int32_t nameLength,
                    int32_t valueLength) override;
  void AddBandwidth(const char* typeName, const char* valueText, int32_t typeNameLength,
                    int32_t valueTextLength) override;
  void SetBandwidthType(const char* typeName, int32_t length) override;
  void SetBandwidthValue(int32_t value) override;
  ISdpMediaInfoEncoder* AddMedia() override;
  void SetStartTime(const char* text, int32_t length) override;
  void SetStopTime(const char* text, int32_t length) override;
  void RemoveKey() override;
  void RemoveEmail(const char* text) override;
  void RemovePhone(const char* text) override;
  void RemoveAttribute(const char* name) override;
  void RemoveSessionInformation() override;
  void RemoveUri() override;
  void RemoveSessionName() override;
  void RemoveBandwidth(const char* typeName, const char* valueText) override;
  void RemoveFirstBandwidth() override;
  void RemoveMedia(ISdpMediaInfo* media) override;
  ISdpDecoder* Encode() override;
  ISdpMediaInfoEncoder* GetMediaEncoderAt(uint32_t index) override;
  void RemoveEveryAttribute(const char* name) override;

  // Writes the whole description into the output buffer: 0 written, -1
  // failed (the buffer is then freed). Runs under the encoder's lock and the
  // document's (Encode takes both), since it reads the document unlocked.
  int32_t WriteDescription();
  // WriteDescription, then the text (owned by the encoder, valid until the
  // next generation) and its length; null and 0 on failure.
  const char* GetDescriptionText(uint32_t* length);

protected:
  void DeleteThis() override;

private:
  // A section made by AddMedia. Its ISdpMediaInfo address is kept so that
  // RemoveMedia can compare without calling through the section.
  struct MediaEntry {
    CSdpMediaEncoder* encoder;
    ISdpMediaInfo* info;
  };

  // Sets the origin's session version to a fresh value (a call through the
  // ISdpEncoder interface, which takes the lock).
  void RenewSessionVersion();
  // The common course of a change: renew, lock, and run setter on the
  // document when the arguments passed their check and there is a document.
  template <class Setter> void Change(bool argumentsOk, Setter&& setter);

  // The line writers, in calling order, run with the document's lock held.
  // Each answers false when the description cannot be written (an origin
  // without address, a connection that cannot be written, a section without
  // formats); a buffer that could not grow is looked at once, at the end.
  bool WriteSession(const CSdpDocument& document);
  bool WriteMediaSections(const CSdpDocument& document);
  // Takes the section's lock for the section.
  bool WriteMediaSection(CSdpMediaDescriptor& media);

  // Pieces shared by the session and the section writers.
  bool WriteConnectionLine(const CSdpConnectionField* connection);
  void WriteBandwidthLine(int32_t type, int32_t value, const char* typeName);
  void WriteKeyLine(const CSdpKeyField* key);
  // Every t= line with its r= and z= lines; "t=0 0" when there is none.
  void WriteTimeLines(const px::SdpList<CSdpTimeField*>& times);
  void WriteTextLine(const char* prefix, const char* text);
  void WriteBandwidthLines(const px::SdpList<CSdpBandwidthField*>& fields);
  // The a= lines of the fields' pairs in order, up to the first missing or
  // empty field (attribute_writer.cpp).
  void WriteAttributeLines(const px::SdpList<CSdpAttributeLine*>& fields);
  void WriteAttributeLines(const px::SdpList<CSdpMediaAttributeLine*>& fields);

  px::SdpList<MediaEntry> m_mediaEncoders;
  CSdpTextBuffer m_text;
  uint32_t m_textLength = 0;
  px::SdpLock m_lock;
};
