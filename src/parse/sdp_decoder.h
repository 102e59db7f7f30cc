// CSdpDecoder: the ISdpDecoder behind GetSdpDecoderInterface.
//
// It holds at most one parsed document and answers every query from it; a
// query never fails but returns its fixed default when there is no document
// or the asked-for item does not exist. The encoder derives from this class,
// so the same queries read the document an encoder builds. The decoder has no
// lock of its own, and the host keeps Parse and Release apart from other
// calls on the object. A decoder's document cannot change between those two,
// so its queries read it without a lock; an encoder's document changes
// through the encoder's setters, so there each query holds the document's
// lock while it reads (m_reads).
#pragma once

#include "frame/alloc_hooks.h"
#include "frame/ref_counted.h"
#include "frame/sdp_lock.h"
#include "media/media_descriptor.h"
#include "scan/parse_report.h"

#include <px_parser_sdp/sdp_interfaces.h>

#include <cstdint>

class CSdpDocument;
class CSdpTimeField;

class CSdpDecoder : public Plexwood::NetworkStreaming::ISdpDecoder,
                    public CNetRefCounted,
                    public px::SdpAllocHooks {
public:
  using ISdpMediaInfo = Plexwood::NetworkStreaming::ISdpMediaInfo;

  explicit CSdpDecoder(px::SdpResourceCallback getRc);
  explicit CSdpDecoder(const px::SdpAllocHooks& hooks);
  ~CSdpDecoder() override;
  CSdpDecoder(const CSdpDecoder&) = delete;
  CSdpDecoder& operator=(const CSdpDecoder&) = delete;

  // The decoder of GetSdpDecoderInterface: the host's callback is asked for
  // its hooks once, and the block that holds the decoder also holds the
  // storage of the document that each Parse makes, so that a parse takes no
  // block for the document object. Null when the hook is exhausted.
  static CSdpDecoder* Create(px::SdpResourceCallback getRc);

  uint32_t AddRef() override;
  uint32_t Release() override;

  bool Parse(const char* text, uint32_t length) override;
  int32_t GetVersion() override;
  const char* GetOriginUserName() override;
  int64_t GetOriginSessionId() override;
  int64_t GetOriginSessionVersion() override;
  const char* GetOriginAddress() override;
  int32_t GetOriginAddrType() override;
  int32_t GetOriginNetType() override;
  const char* GetSessionName() override;
  const char* GetUri() override;
  const char* GetInformation() override;
  const char* GetBandwidthTypeName() override;
  int32_t GetBandwidthValue() override;
  int32_t GetBandwidthType() override;
  int32_t GetBandwidthAt(uint32_t index, int32_t* value, int32_t* type,
                         const char** typeName) override;
  int64_t GetStartTime() override;
  int64_t GetStopTime() override;
  int32_t GetZoneAdjustment(uint32_t timeIndex, uint32_t zoneIndex, uint32_t adjustmentIndex,
                            int64_t* time, int64_t* offset, int64_t* adjustedTime) override;
  int32_t GetRepeat(uint32_t timeIndex, uint32_t repeatIndex, uint32_t* offsetCount,
                    int64_t* activeDuration, int64_t* repeatInterval, int64_t** offsets) override;
  const char* GetConnectionAddress() override;
  int32_t GetConnectionAddrType() override;
  int32_t GetConnectionNetType() override;
  int32_t GetConnectionNumAddresses() override;
  int32_t GetConnectionTtl() override;
  uint32_t GetMediaCount() override;
  ISdpMediaInfo* FindMediaByTrackId(int32_t id) override;
  ISdpMediaInfo* GetMediaAt(uint32_t index) override;
  const char* GetEmail(uint32_t index) override;
  const char* GetPhone(uint32_t index) override;
  int32_t GetAttributePair(uint32_t fieldIndex, uint32_t pairIndex, const char** name,
                           const char** value) override;
  int32_t GetAttributePairCount(uint32_t fieldIndex) override;
  const char* FindAttributeValue(const char* name) override;
  const char* GetKeyData() override;
  int32_t GetKeyMethod() override;
  bool IsParsed() override;
  const char* GetSdpText(uint32_t* length) override;
  void SetTolerant(bool tolerant) override;
  bool IsTolerant() override;
  const char* GetRejection(uint32_t* line, char* type) override;
  uint32_t GetWarningCount() override;
  const char* GetWarningAt(uint32_t index, uint32_t* line, char* type) override;

protected:
  // For a derived object whose document can change (the encoder: kLocked).
  CSdpDecoder(px::SdpResourceCallback getRc, px::SdpReads reads);

  // Destroys the complete object (which may be an encoder) and hands its
  // storage to its own free hook.
  void DeleteThis() override;

  CSdpDocument* m_document = nullptr;
  bool m_parsed = false;
  // What Parse makes the document's media sections with (null: sections of
  // a decoder, which never change; the encoder sets its own).
  CSdpMediaDescriptor::Factory m_sectionFactory = nullptr;
  // The diagnostics of the last Parse (kept after a failed one, when the
  // document is gone) and the mode the next Parse reads in.
  px::ParseReport m_report{static_cast<const px::SdpAllocHooks&>(*this)};
  bool m_tolerant = false;
  // Whether the queries lock the document (see SdpReads).
  const px::SdpReads m_reads = px::SdpReads::kUnlocked;

private:
  // The time description at timeIndex, or null (the document lock is held).
  CSdpTimeField* TimeAt(uint32_t timeIndex);

  // Storage for the parsed document behind the decoder's own block (made by
  // Create; null otherwise, and the document then takes a block of its own).
  void* m_documentStorage = nullptr;
};
