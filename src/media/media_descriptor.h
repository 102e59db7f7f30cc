// CSdpMediaDescriptor: one media section of a session description and its
// parser, read by the host through ISdpMediaInfo.
//
//   m=<media> <port>[/<number of ports>] <proto> <fmt> ...
//   i=<information>          kept as text
//   c=, b=, k=               CSdpConnectionField, CSdpBandwidthField, CSdpKeyField
//   a=<attribute>            CSdpMediaAttributeLine, one per line, in line order
//
// The section runs from its m= line up to the next m= or v= line (any letter
// case) or the end of the text; session-level and unknown lines inside it are
// skipped. After every a= line the codec configuration (H.264/H.265 parameter
// sets from base64 sprop parameters, or the hexadecimal MPEG-4/VC-1 config
// bytes) is extracted once, and an rtpmap entry is built for every attribute
// field that holds an rtpmap pair, in line order.
//
// A section that its document parses lives in the document's arena (see
// px::SdpArena), together with the objects, texts, lists and configuration
// bytes its parse makes. A section of this class is never changed after its
// parse, so it may leave all of them to the arena.
//
// The media encoder (CSdpMediaEncoder) derives from this class and fills the
// protected members directly; the queries answer from them either way. An
// encoder's document parses its sections as media encoders, so that they can
// be edited like built ones: such a section keeps its lists in blocks of its
// own and releases every part it holds when it goes (ReleaseParts). A
// section of this class is read without a lock, since nothing changes it
// after its parse; a media encoder's queries take the section's m_lock
// (recursive) for their whole duration (m_reads).
#pragma once

#include "frame/alloc_hooks.h"
#include "frame/sdp_allocator.h"
#include "frame/sdp_arena.h"
#include "frame/sdp_lock.h"

#include <px_parser_sdp/sdp_interfaces.h>

#include <atomic>
#include <climits>
#include <cstddef>
#include <cstdint>

class CSdpBandwidthField;
class CSdpConnectionField;
class CSdpKeyField;
class CSdpMediaAttributeLine;
class CSdpMediaAttributeField;
class CRtpMapDescriptor;

// One format of a section's m= line: its token as read (or as given), and
// the number it spells when it is a whole decimal number; a token such as
// "webrtc-datachannel", "t38" or "*" is no payload type.
struct SdpMediaFormat {
  static constexpr int32_t kNotANumber = -1;

  const char* text; // NUL-terminated
  uint32_t length;  // of text
  int32_t value;    // the number (saturated at INT32_MAX), or kNotANumber
  bool ownsText;    // text is a block of its own from the section's hooks
};

class CSdpMediaDescriptor : public Plexwood::NetworkStreaming::ISdpMediaInfo,
                            public px::SdpAllocHooks {
public:
  explicit CSdpMediaDescriptor(px::SdpResourceCallback getRc);
  // With an arena, the section's lists take their storage from it (a parsed
  // section's lists are filled by its parse only).
  explicit CSdpMediaDescriptor(const px::SdpAllocHooks& hooks, px::SdpArena* arena = nullptr);
  ~CSdpMediaDescriptor() override;
  CSdpMediaDescriptor(const CSdpMediaDescriptor&) = delete;
  CSdpMediaDescriptor& operator=(const CSdpMediaDescriptor&) = delete;

  // The section whose m= line the cursor stands on (on its 'm'); null when
  // the section fails or storage runs out. The cursor is left on the first
  // line that no longer belongs to the section, and *bytesLeft then counts
  // the text from there up to its first NUL.
  //
  // nulHint (optional) makes that last count cheap for a caller that parses
  // many sections of one text: hand the same const char* (null before the
  // first section) to every section of one parse. It then remembers a point
  // ahead of the cursor up to which the text holds no NUL, so the rest of the
  // text is looked through once per parse instead of once per section.
  // Parsers write NULs only into lines they have already consumed, which is
  // what keeps a remembered point valid while the cursor moves forward.
  static CSdpMediaDescriptor* Create(px::SdpResourceCallback getRc, char** pos, uint32_t* bytesLeft,
                                     const char** nulHint = nullptr);
  // The same with the owner's resolved hooks (the section and every object
  // of it then use them, without asking the host's callback again). With an
  // arena, the section and the objects its parse makes are placed in it.
  static CSdpMediaDescriptor* Create(const px::SdpAllocHooks& hooks, char** pos,
                                     uint32_t* bytesLeft, const char** nulHint = nullptr,
                                     px::SdpArena* arena = nullptr);
  // The factory a document's parse makes its sections with: this class's
  // CreateParsed (Create with hooks) for a decoder's document, the media
  // encoder's for an encoder's, whose sections can be edited.
  using Factory = CSdpMediaDescriptor* (*)(const px::SdpAllocHooks& hooks, char** pos,
                                           uint32_t* bytesLeft, const char** nulHint,
                                           px::SdpArena* arena);
  static CSdpMediaDescriptor* CreateParsed(const px::SdpAllocHooks& hooks, char** pos,
                                           uint32_t* bytesLeft, const char** nulHint,
                                           px::SdpArena* arena);

  // 1 parsed, -1 failed: empty cursor, a c=, b=, k= or a= line without
  // object, a copy, list append or configuration buffer that could not be
  // allocated, or a hexadecimal configuration that cannot be decoded.
  int32_t ParseSection(char** pos, uint32_t* bytesLeft, const char** nulHint = nullptr);

  // The section's 0-based position in its document (the track id when no
  // control attribute gives one).
  void SetTrackIndex(int32_t index);

  px::SdpLock& GetLock() { return m_lock; }

  // True for a section that its document's parse made in the arena and that
  // owns nothing outside it: every object, text and list of it is in the
  // arena (it has no key or bandwidth field, which keep texts of their own),
  // and its lock holds nothing while free. Nothing changes a section of this
  // class after its parse, so its document may leave it to the arena without
  // its destructor. A section that can be edited answers false.
  virtual bool LeavesAllToArena() const {
    return m_textsShared && px::kSdpLockHoldsNothingWhenFree && !m_key && m_bandwidths.empty() &&
           !m_formatTextsOwned;
  }

  // The format list, for the media encoder's operations (on a section it
  // builds or one that was parsed). AppendFormat adds a token of length
  // bytes (at least one, none of them white space, CR, LF or NUL); false,
  // with nothing changed, for a text it refuses or when storage runs out.
  // RemoveFormats empties the list.
  bool AppendFormat(const char* text, int32_t length);
  void RemoveFormats();
  // For an rtpmap entry of payloadType about to be added: a section with
  // formats of its own lists it too, when they do not hold it yet (an empty
  // list stands for the rtpmap entries' payload types anyway). When it must,
  // *format becomes that format, its text copied and room made for it, so
  // that AppendPreparedFormat cannot fail; otherwise its text is null. False
  // when storage runs out.
  bool PrepareListedPayloadType(int32_t payloadType, SdpMediaFormat* format);
  // Appends (text non-null) or frees (keep false) what it made.
  void FinishPreparedFormat(const SdpMediaFormat& format, bool keep);

  // Unlocked reads of what the queries answer, for a caller that holds
  // GetLock() across a whole walk (the encoder's writer, for one section).
  int32_t MediaTypeUnlocked() const { return m_mediaType; }
  int32_t TransportUnlocked() const { return m_transport; }
  int32_t ProfileUnlocked() const { return m_profile; }
  int32_t PortUnlocked() const { return m_port; }
  int32_t NumPortsUnlocked() const { return m_numPorts; }
  const char* ProtocolTextUnlocked() const { return m_protocolText; }
  // True while the protocol text is the token the m= line was read with
  // and no code was set since: it is written as it stands.
  bool ProtocolAsReadUnlocked() const { return m_protocolAsRead; }
  // The media token as the m= line wrote it ("metadata", "text"), while no
  // media type was set since: written as it stands. Null otherwise.
  const char* MediaNameAsReadUnlocked() const { return m_mediaNameAsRead ? m_mediaName : nullptr; }
  const px::SdpList<SdpMediaFormat>& FormatsUnlocked() const { return m_formats; }
  const char* InformationUnlocked() const { return m_information; }
  const CSdpKeyField* KeyUnlocked() const { return m_key; }
  const CSdpConnectionField* ConnectionUnlocked() const { return m_connection; }
  const px::SdpList<CSdpBandwidthField*>& BandwidthsUnlocked() const { return m_bandwidths; }
  const px::SdpList<CRtpMapDescriptor*>& RtpMapsUnlocked() const { return m_rtpMaps; }
  const px::SdpList<CSdpMediaAttributeLine*>& AttributesUnlocked() const { return m_attributes; }

  // ISdpMediaInfo.
  int32_t GetMediaType() override;
  int32_t GetTransport() override;
  int32_t GetProfile() override;
  int32_t GetLowerTransport() override;
  int32_t GetPort() override;
  int32_t GetNumPorts() override;
  int32_t GetFirstPayloadType() override;
  const char* GetProtocolText() override;
  Plexwood::NetworkStreaming::ISdpMediaRtpMap* GetRtpMap(uint32_t index) override;
  int32_t GetFormat(uint32_t index) override;
  int32_t GetTrackId() override;
  const char* GetInformation() override;
  int32_t GetKey(const char** keyData, int32_t* method) override;
  int32_t GetFirstBandwidth(int32_t* value, int32_t* type, const char** typeName) override;
  int32_t GetBandwidth(uint32_t index, int32_t* value, int32_t* type,
                       const char** typeName) override;
  int32_t GetConnectionNumAddresses() override;
  int32_t GetConnectionTtl() override;
  const char* GetConnectionAddress() override;
  int32_t GetConnectionAddrType() override;
  int32_t GetConnectionNetType() override;
  int32_t GetAttributePair(uint32_t fieldIndex, uint32_t pairIndex, const char** name,
                           const char** value) override;
  int32_t GetAttributePairCount(uint32_t fieldIndex) override;
  const char* FindAttribute(const char* name) override;
  int32_t GetEncodingId() override;
  const char* GetRtpMapText() override;
  const uint8_t* GetCodecConfig(uint32_t* length) override;
  uint32_t GetFormatCount() override;
  const char* GetFormatText(uint32_t index) override;

protected:
  // For a derived section that can change (the media encoder: kLocked), which
  // holds the lock its queries take.
  CSdpMediaDescriptor(const px::SdpAllocHooks& hooks, px::SdpArena* arena, px::SdpReads reads,
                      px::SdpLock* lock);

  // Parses a section made for the factory, in arena when it is given: the
  // section, or null (the section destroyed) when it fails or section is null.
  static CSdpMediaDescriptor* ParseNew(CSdpMediaDescriptor* section, char** pos,
                                       uint32_t* bytesLeft, const char** nulHint,
                                       px::SdpArena* arena);

  // The texts that a parse in the arena left there: a change that replaces
  // one of them notes the copy it makes (m_ownTexts), and only such copies,
  // or every text of a section made outside an arena, are the section's to
  // free.
  enum OwnText : uint8_t { kOwnInformation = 1, kOwnProtocolText = 2, kOwnMediaName = 4 };
  bool OwnsText(uint8_t which) const { return !m_textsShared || (m_ownTexts & which) != 0; }
  // Replaces the text at *member (one of the OwnText members) by copy, which
  // the section owns from then on.
  void TakeText(char** member, uint8_t which, char* copy);
  // Destroys every field and entry and frees every text and the codec
  // configuration the section holds, each by its own rule (objects in the
  // arena are destructed and their storage left to it; texts and the
  // configuration are freed when they are the section's own). Everything is
  // empty afterwards. The destructor of a section that can be changed runs
  // it whatever the section's origin.
  void ReleaseParts();

  // The lock that the queries of a section that can change take (kLocked):
  // the media encoder's own, which it hands to the constructor below. A
  // section that nothing changes after its parse carries none (a recursive
  // pthread mutex is 40 bytes, a tenth of a section): its queries take no
  // lock, and GetLock() gives it one that all such sections share, which
  // guards nothing and is only ever taken last, inside the document's (the
  // writer's walk of one section), so that no order of locks can hold it
  // against another.
  class LockSlot {
  public:
    explicit LockSlot(px::SdpLock* lock) : m_lock(lock) {}
    operator px::SdpLock&() const { return *m_lock; }

  private:
    px::SdpLock* m_lock;
  };
  const LockSlot m_lock;

  // the media encoder (CSdpMediaEncoder, derived) sets these directly
  // Whether the queries take m_lock (see SdpReads).
  const px::SdpReads m_reads = px::SdpReads::kUnlocked;
  bool m_parsed = false;
  // The flags below fill the room after m_parsed (24 bytes less a section
  // than in words of their own).
public:
  // Set when the section's storage belongs to its document's arena (see
  // px::SdpArena); DestroyObject then leaves the storage to the arena.
  bool m_sharedStorage = false;

protected:
  // The parse copied the media name, protocol text and information, and
  // built the codec configuration, in the arena; they go with it. (Only the
  // media encoder replaces such members, through TakeText.)
  bool m_textsShared = false;
  uint8_t m_ownTexts = 0;          // OwnText bits
  bool m_formatTextsOwned = false; // some format owns its text (see m_formatBlock)
  char* m_mediaName = nullptr;
  char* m_protocolText = nullptr;
  char* m_information = nullptr;
  int32_t m_trackIndex = 0;
  // The first attribute field that may answer a lookup of "control" (the
  // fields before it cannot), noted by the parse for the track id;
  // kNoField: none may. (In the room after m_trackIndex.)
  uint32_t m_controlFrom = 0xFFFFFFFFu;
  int32_t m_numPorts = 0;
  int32_t m_port = 0;
  px::SdpList<SdpMediaFormat> m_formats;
  uint8_t* m_codecConfig = nullptr;
  uint32_t m_codecConfigLen = 0;
  int32_t m_mediaType = 4;          // SDP_MEDIA_CONTROL
  int32_t m_transport = 0;          // SDP_TRANSPORT_RTP
  int32_t m_profile = 0;            // SDP_PROFILE_AVP
  int32_t m_lowerTransport = 65535; // SDP_LOWER_UNKNOWN
  // The protocol text is the m= line's token, and no code has been set
  // since (the media encoder's protocol setters clear it): a parsed
  // RTP/SAVPF is written as RTP/SAVPF, not as the codes it was read as.
  bool m_protocolAsRead = false;
  // The same for the media token (the media encoder's SetMediaType clears
  // it): a parsed m=metadata or m=text is not written as m=control.
  bool m_mediaNameAsRead = false;
  CSdpKeyField* m_key = nullptr;
  CSdpConnectionField* m_connection = nullptr;
  px::SdpList<CSdpBandwidthField*> m_bandwidths;
  px::SdpList<CRtpMapDescriptor*> m_rtpMaps;
  px::SdpList<CSdpMediaAttributeLine*> m_attributes;

private:
  // The parameters that the codec configuration reads, each remembered as
  // the value of the first attribute field (in line order) that answers it -
  // exactly what a lookup over all fields would find, since fields are only
  // appended while the section is parsed.
  enum ConfigParam {
    kParamRtpmap,
    kParamConfig,
    kParamVps,
    kParamSps,
    kParamPps,
    kParamScalabilityInfo,
    kParamParameterSets,
    kParamCount
  };
  // Codec family of the first rtpmap text.
  enum ConfigFamily { kFamilyUnknown, kFamilyNone, kFamilyHex, kFamilyH265, kFamilyH264 };

  // Replaces *member by a copy of the n bytes at text, in the parse's arena
  // when it has one; false (member kept) when the copy cannot be allocated.
  bool ReplaceParsedText(char** member, const char* text, size_t n);
  // The m= line (steps over "m=" and reads its fields; media_line.cpp).
  int32_t ParseMediaLine(char** pos, uint32_t* bytesLeft);
  // The fields after "m=": with kPadded, a run of blanks between them is one
  // separator (and warned of); without, a line that has one is left to that
  // reading (kMediaLinePadded), before its formats are read.
  template <bool kPadded>
  [[gnu::always_inline]] inline int32_t ReadMediaLineFields(char** pos, uint32_t* bytesLeft);
  [[gnu::noinline, gnu::cold]] int32_t ReadPaddedMediaLine(char** pos, uint32_t* bytesLeft);
  static constexpr int32_t kMediaLinePadded = 2;
  // The format tokens of the n bytes at text (the m= line's rest before its
  // line end, in the parse copy; lineEndFollows: the line end's byte is at
  // text[n]), NUL-ended in place or in one copy of them; false when storage
  // runs out.
  bool ReadFormats(char* text, uint32_t n, bool lineEndFollows);
  void SetProtocolCodes(const char* text, size_t len);
  // In a tolerant parse: blanks and TABs that end the line at line (n bytes
  // to the end of the text) become CRs, so that no value ends in them, with
  // the warning reason.
  [[gnu::noinline]] static void TrimTrailingBlanks(char* line, uint32_t n, const char* reason);
  // Line handlers; the cursor stands on the line's type letter. 1 or -1.
  int32_t ParseInformation(char** pos, uint32_t* bytesLeft);
  int32_t ParseConnectionLine(char** pos, uint32_t* bytesLeft);
  int32_t ParseBandwidthLine(char** pos, uint32_t* bytesLeft);
  int32_t ParseKeyLine(char** pos, uint32_t* bytesLeft);
  int32_t ParseAttributeLine(char** pos, uint32_t* bytesLeft);
  // The field of an a= line appended to m_attributes and noted for the codec
  // configuration (the field is destroyed when it cannot be stored). 1 or -1.
  // line: where the field's a= line begins in the parsed text, for the
  // warnings about its values.
  inline int32_t AddAttributeField(CSdpMediaAttributeLine* field, const char* line);
  // The append when the list is full; false (field destroyed) when it cannot
  // grow.
  [[gnu::noinline]] bool AppendAttributeGrowing(CSdpMediaAttributeLine* field);
  // The rtpmap entry and codec configuration step for a field that may
  // answer a parameter. 1 or -1.
  int32_t NoteAttributeField(const CSdpMediaAttributeLine* field, const char* line);
  // The rtpmap entry of an attribute field's rtpmap value, appended to
  // m_rtpMaps; false when it cannot be stored (a value that is no rtpmap
  // gives no entry and true; a tolerant parse keeps one without a clock rate
  // with the clock rate 0). line: the field's line, for the warnings.
  bool AddRtpMap(const char* value, const char* line);
  // For an rtpmap value that ParseText refused: warns, and answers whether
  // entry holds what a tolerant parse keeps of it.
  [[gnu::noinline]] bool KeepFaultyRtpMap(CRtpMapDescriptor& entry, const char* value,
                                          const char* line);

  // Codec configuration (codec_config.cpp). NoteConfigParams also answers
  // the field's rtpmap value (what FindValue("rtpmap") gives), or null.
  const char* NoteConfigParams(const CSdpMediaAttributeLine* field, const char* line);
  int32_t ExtractCodecConfig();
  // False when ExtractCodecConfig would find nothing to do: no rtpmap text
  // yet, a configuration already found, no parameter beside the rtpmap text
  // (an attempt would decode nothing, and the family is worked out when one
  // comes), a family that has none, or no parameter new since the last
  // attempt.
  bool ConfigMayChange() const {
    if (!m_config->params[kParamRtpmap] || m_codecConfigLen > 0) return false;
    if (m_config->open == kConfigParamsOpen) return false;
    return m_config->family == kFamilyUnknown ||
           (m_config->family != kFamilyNone && m_config->inputs != m_config->tried);
  }
  int32_t ExtractHexConfig();
  // A config= value that is not hexadecimal: the section fails, or in a
  // tolerant parse stands without configuration. The result for the section.
  int32_t RefuseHexConfig();
  // The sets of one sprop parameter (a ConfigParam), decoded and appended.
  bool ExtractParameterSets(int param);
  bool AppendParameterSet(const char* text, size_t length, int param);
  // For a set that DecodeBase64 refused: in a tolerant parse, decoded in the
  // URL-safe alphabet when it holds its letters; the warning of param either
  // way. Whether the set was decoded.
  [[gnu::noinline, gnu::cold]] bool DecodeSetFault(const char* text, size_t length, uint8_t* out,
                                                   int32_t* inOutLength, int param);
  // The faults found in a parameter's value, each warned of once per section
  // (an extraction that is tried again reads the same values).
  enum ConfigFault : uint32_t {
    kFaultQuoted = 1,
    kFaultUnpadded = 2,
    kFaultUrlSafe = 4,
    kFaultNotBase64 = 8,
    kFaultOddDigits = 16,
  };
  static constexpr uint32_t kConfigFaultKinds = 5;
  void ReportOnce(int param, uint32_t fault, const char* reason);
  // ReportOnce with the reason of a fault in a set of param.
  [[gnu::noinline, gnu::cold]] void ReportSetFault(int param, uint32_t fault);
  // Grows the configuration block to hold at least needed bytes; false when
  // it cannot.
  bool ReserveConfigBytes(size_t needed);

  // The value FindAttribute answers, without the lock (the caller holds it
  // when the section can change).
  const char* LookUpAttribute(const char* name) const;
  // The track number a control attribute gives (looked up from the field at
  // first), or kNoControlTrackId.
  static constexpr int32_t kNoControlTrackId = -1;
  int32_t ControlTrackId(size_t first = 0) const;
  static constexpr uint32_t kNoField = 0xFFFFFFFFu;
  // What GetEncodingId answers for the section's rtpmap text (null: none).
  int32_t EncodingIdOf(const char* rtpmap) const;
  // For a section that never changes after its parse (m_reads kUnlocked),
  // what GetTrackId's control attribute and GetEncodingId answer, kept so
  // that queries do not walk the attribute fields (FindMediaByTrackId asks
  // every section for its track id): the track at the end of the parse, the
  // encoding id from the parse's first rtpmap entry when it can be, else by
  // the first query that asks; kNotKnown until then. Any thread may be the
  // first: each works out the same value from fields that no longer change,
  // so relaxed loads and stores are enough (plain moves on the common
  // targets).
  static constexpr int32_t kNotKnown = INT32_MIN;
  mutable std::atomic<int32_t> m_knownControlTrackId{kNotKnown};
  mutable std::atomic<int32_t> m_knownEncodingId{kNotKnown};
  // The rtpmap text of such a section (what GetRtpMapText answers): the
  // parse notes the value of the first field that answers "rtpmap" for the
  // codec configuration (m_config->params), the value a lookup would find, and
  // keeps it here when it is done. Null for a section that can change.
  const char* m_fixedRtpMapText = nullptr;

  // The arena the objects of a running parse go to (null: their own blocks).
  px::SdpArena* m_parseArena = nullptr;
  // Storage for the parse: from the arena when the parse has one, else a
  // block from the hooks (FreeParsed hands such a block back).
  void* AllocParsed(size_t bytes);
  void FreeParsed(void* block);

  // The parsed format tokens' copy, one block (in the arena when the parse
  // had one); formats appended later own their texts.
  char* m_formatBlock = nullptr;
  static constexpr uint32_t kConfigParamsAll = (1u << kParamCount) - 1;
  static constexpr uint32_t kConfigParamsOpen = kConfigParamsAll & ~(1u << kParamRtpmap);
  // What the codec configuration's extraction keeps while the section
  // parses: on ParseSection's stack, so that a parsed section does not carry
  // it (m_config points at it during the parse only).
  struct ConfigParseState {
    const char* params[kParamCount] = {};
    // Where the line of each remembered parameter begins in the parsed text.
    const char* lines[kParamCount] = {};
    uint64_t reported = 0; // ConfigFault bits, kConfigFaultKinds per parameter
    size_t cap = 0;        // bytes allocated at m_codecConfig
    // The parameters other than rtpmap that no field has answered yet.
    uint32_t open = kConfigParamsOpen;
    int32_t family = kFamilyUnknown;
    // Bumped whenever a remembered parameter appears; an extraction that ran
    // on the same parameters and left no bytes would leave none again.
    uint32_t inputs = 0;
    uint32_t tried = 0;
    // An allocation failed during the extraction: the section fails.
    bool starved = false;
  };
  ConfigParseState* m_config = nullptr;
};
