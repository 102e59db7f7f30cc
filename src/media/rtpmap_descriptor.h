// CRtpMapDescriptor: the parsed value of one rtpmap attribute,
//   <payload type> <encoding name>/<clock rate>[/<channels>]   (RFC 4566 6.)
// read by the host through ISdpMediaRtpMap. Entries are created parsed by the
// media section (one per rtpmap pair) and by the media encoder, owned by the
// section and never changed afterwards.
#pragma once

#include "frame/alloc_hooks.h"

#include <px_parser_sdp/sdp_interfaces.h>

#include <cstdint>

class CRtpMapDescriptor : public Plexwood::NetworkStreaming::ISdpMediaRtpMap {
public:
  explicit CRtpMapDescriptor(px::SdpResourceCallback getRc);
  // Inline: the media section makes one entry per rtpmap value.
  explicit CRtpMapDescriptor(const px::SdpAllocHooks& hooks) : m_free(hooks.m_free) {}
  ~CRtpMapDescriptor() override;
  CRtpMapDescriptor(const CRtpMapDescriptor&) = delete;
  CRtpMapDescriptor& operator=(const CRtpMapDescriptor&) = delete;

  // An entry parsed from the length bytes at text (such as "96 H264/90000");
  // null when the value is no rtpmap value or storage cannot be obtained.
  static CRtpMapDescriptor* Create(px::SdpResourceCallback getRc, const char* text,
                                   uint32_t length);

  // 1 parsed; -1 for a null or empty value, one that does not begin with a
  // digit, or one without a clock rate (the entry is then unchanged). Nothing
  // is read past length bytes or past a NUL within them.
  int32_t Parse(const char* text, uint32_t length);
  // The same for a NUL-terminated value: Parse(text, strlen(text)), without
  // looking for a NUL a second time.
  int32_t ParseText(const char* text);
  // For a NUL-terminated value that ParseText refused: 1 when it begins with
  // a payload type but gives no clock rate ("100 VP8", "96 H264/"), read with
  // the clock rate 0 (the name, and channels after a second '/', as
  // ParseText reads them); -1 for anything else, the entry unchanged. What a
  // tolerant parse keeps of such a line.
  int32_t ParseWithoutClockRate(const char* text);

  int32_t GetEncodingId() override;
  int32_t GetPayloadType() override;
  int32_t GetClockRate() override;
  int32_t GetChannels() override;

  // The numbers a value gives, kept apart until the whole value has parsed.
  struct RtpMapValues;

  // An entry allocates nothing: of its hooks it keeps only the free
  // function, with which DestroyObject hands back an entry that has a block
  // of its own (16 bytes fewer than the whole triple, in every rtpmap entry
  // of a parsed tree).
  px::SdpFreeFn m_free = nullptr;

private:
  void Assign(const RtpMapValues& values);

  int32_t m_encodingId = 255; // the name's code; see UnnamedEncodingId for an unknown name
  int32_t m_payloadType = 255;
  int32_t m_clockRate = 90000;
  uint8_t m_channels = 0; // 0 when the value gives none

public:
  // Set when the entry's storage belongs to its document's arena (see
  // px::SdpArena); DestroyObject then leaves the storage to the arena.
  // Declared last, beside m_channels, so that the two share a word.
  bool m_sharedStorage = false;
};
