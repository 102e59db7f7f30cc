// CSdpMediaEncoder: a media section that an encoder builds.
//
// It is a media description (CSdpMediaDescriptor, queried through
// ISdpMediaInfo like a parsed section) with a second interface,
// ISdpMediaInfoEncoder, whose operations set and remove the section's parts
// directly in the description's members. The document that holds the
// section owns it; there is no reference count.
//
// Every operation takes the section's own lock, so a change on one thread
// cannot tear a list or string that a query or the writer reads on another.
// Section changes do not renew the session version: only changes through the
// encoder itself do.
//
// The sections of a text parsed on an encoder are media encoders too
// (CreateParsed), made in the document's arena like a decoder's, so that a
// host can edit them. Such a section takes its lists from the hooks (a change
// never allocates from the arena, which other threads' changes of the
// document may be growing), notes which texts it replaced (TakeText), and
// releases every part it holds when it goes: it never leaves its parts to
// the arena unseen, whatever it was changed or not.
//
// A text that holds a CR, an LF or a NUL within its length is refused whole
// (px::IsAcceptableHostText): it would add lines to the written section.
// Text copies hold the length's bytes and are made before the old text is
// freed; a failed allocation changes nothing.
#pragma once

#include "media/media_descriptor.h"

#include <px_parser_sdp/sdp_interfaces.h>

#include <cstddef>
#include <cstdint>

class CRtpMapDescriptor;

class CSdpMediaEncoder : public Plexwood::NetworkStreaming::ISdpMediaInfoEncoder,
                         public CSdpMediaDescriptor {
public:
  explicit CSdpMediaEncoder(px::SdpResourceCallback getRc);
  explicit CSdpMediaEncoder(const px::SdpAllocHooks& hooks);
  ~CSdpMediaEncoder() override;

  // The section at the cursor parsed for an encoder's document (the
  // document's section factory, see CSdpMediaDescriptor::Factory): made in
  // arena when it is given, its lists from the hooks; null when the section
  // fails or storage runs out.
  static CSdpMediaDescriptor* CreateParsed(const px::SdpAllocHooks& hooks, char** pos,
                                           uint32_t* bytesLeft, const char** nulHint,
                                           px::SdpArena* arena);

  // A section that can be edited never leaves its parts to the arena.
  bool LeavesAllToArena() const override { return false; }
  CSdpMediaEncoder(const CSdpMediaEncoder&) = delete;
  CSdpMediaEncoder& operator=(const CSdpMediaEncoder&) = delete;

  // ISdpMediaInfoEncoder, in declaration order.
  void SetInformation(const char* text, int32_t length) override;
  void SetMediaType(int32_t type) override;
  void SetTransport(int32_t transport) override;
  void SetLowerTransport(int32_t lowerTransport) override;
  void SetProfile(int32_t profile) override;
  void SetProtocolText(const char* text, int32_t length) override;
  void SetPort(int32_t port) override;
  void SetNumPorts(int32_t numPorts) override;
  void Reserved() override;
  void SetKeyMethod(int32_t method) override;
  void SetKeyData(const char* text, int32_t length) override;
  void RemoveKey() override;
  void AddBandwidth(const char* typeName, const char* valueText, int32_t typeNameLength,
                    int32_t valueTextLength) override;
  void SetBandwidthType(const char* typeName, int32_t length) override;
  void SetBandwidthValue(int32_t value) override;
  void RemoveBandwidth(const char* typeName, const char* valueText) override;
  void RemoveFirstBandwidth() override;
  void SetConnectionNetType(int32_t netType) override;
  void SetConnectionAddrType(int32_t addrType) override;
  void SetConnectionAddress(const char* text, int32_t length) override;
  void SetConnectionTtl(uint8_t ttl) override;
  void SetConnectionNumAddresses(uint8_t numAddresses) override;
  void RemoveConnection() override;
  void AddAttribute(const char* name, const char* value, int32_t nameLength,
                    int32_t valueLength) override;
  void RemoveAttribute(const char* name, int32_t nameLength) override;
  Plexwood::NetworkStreaming::ISdpMediaInfo* GetMediaInfo() override;
  int32_t AddFormat(const char* text, int32_t length) override;
  void RemoveFormats() override;
  void RemoveEveryAttribute(const char* name, int32_t nameLength) override;

private:
  // The lock of the section's queries and changes (the base's m_lock points
  // at it).
  px::SdpLock m_ownLock;
  // The section's key, connection and first bandwidth, created when missing;
  // null when the storage cannot be obtained.
  CSdpKeyField* EnsureKey();
  CSdpConnectionField* EnsureConnection();
  CSdpBandwidthField* EnsureFirstBandwidth();
  // Replaces the text at *member (one of the OwnText members, which) by a
  // copy of text/length; nothing on failure.
  void ReplaceText(char** member, uint8_t which, const char* text, int32_t length);
  // The attribute field that AddAttribute puts its pairs in, made and
  // appended after the section's lines when there is none; null when it
  // cannot be made. A parsed line never takes a pair of AddAttribute: a
  // parsed fmtp line would write it as one of its format parameters.
  CSdpMediaAttributeField* EnsureAddedField(bool* created);
  // Fills entry from the rtpmap pair that the added field has just appended
  // (its last pair) and appends it to the rtpmap entries, whose room is
  // already made; destroys it (false) when the value is no rtpmap.
  bool AddRtpMapForLastPair(CRtpMapDescriptor* entry);

  // The field AddAttribute adds to (one of m_attributes); null when there is
  // none.
  CSdpMediaAttributeField* m_addedField = nullptr;
};
