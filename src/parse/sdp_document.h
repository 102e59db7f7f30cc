// CSdpDocument: the model of one session description and its parse loop.
//
// The document keeps the session-level values (v=, o=, s=, i=, u=, e=, p=,
// c=, b=, t= with its r=/z= lines, k=, a=), the media sections (one per m= line)
// and a copy of the whole text it was parsed from. It is made either by
// parsing (Create, from its own writable copy of the host's text) or
// empty by the encoder, which then fills it through the setters below.
//
// Parse loop (ParseText), one line at a time:
//   skip TAB, LF and blank (never CR)
//   compare the two characters at the position, case ignored, in this order:
//     v= s= i= u= e= p=     text lines, kept by the document (an empty
//                           value is an empty text)
//     o= c= b= t= k= m= a=  field lines, handed to the field's factory
//   anything else (an r= or z= line that follows no t= line, a line that
//   begins with CR) is skipped to its line feed.
// A field line that fails ends the parse with -1, a text line whose copy
// cannot be made with -2, and the factory then drops the whole document.
//
// Storage: the writable copy the parse runs on, the copy of the whole text
// kept for GetSdpText, the objects the parse makes and its s=, i=, u=, e= and
// p= texts live in the document's arena, a few large blocks from the hooks
// that go with the document (usually one: its first block is sized for both
// copies and the tree). The setters give what they make
// blocks of their own and free a text only when it is not in the arena
// (FreeText). A decoder keeps the document object itself in its own block.
//
// Locking: every getter, the bandwidth list operations, StoreSdpText and the
// setters take m_lock (recursive) for their own duration. The decoder's
// queries read through the unlocked accessors, holding GetLock() across their
// reads when the document is an encoder's, so that a setter cannot change a
// list under them (a decoder's document has no setter that runs). ParseText takes no lock, nor does
// the factory when it keeps the parsed text: nobody else can reach a document being made.
#pragma once

#include <stdexcept> // TryAppend catches std::length_error

#include "frame/alloc_hooks.h"
#include "frame/sdp_allocator.h"
#include "frame/sdp_arena.h"
#include "frame/sdp_lock.h"
#include "media/media_descriptor.h"
#include "parse/text_key_counts.h"

#include <px_parser_sdp/sdp_interfaces.h>

#include <cstdint>

class CSdpAttributeField;
class CSdpAttributeLine;
class CSdpBandwidthField;
class CSdpConnectionField;
class CSdpKeyField;
class CSdpOriginField;
class CSdpTimeField;

class CSdpDocument : public px::SdpAllocHooks {
public:
  explicit CSdpDocument(px::SdpResourceCallback getRc);
  explicit CSdpDocument(const px::SdpAllocHooks& hooks);
  virtual ~CSdpDocument();
  CSdpDocument(const CSdpDocument&) = delete;
  CSdpDocument& operator=(const CSdpDocument&) = delete;

  // Allocates, constructs and parses a document from length bytes of text
  // (which the document copies: the parse runs on its own writable,
  // NUL-terminated copy, which it keeps); null unless the parse returned 1
  // (a text yields a whole document or none).
  static CSdpDocument* Create(px::SdpResourceCallback getRc, const char* text, uint32_t length);
  // The same with hooks already resolved from the host's callback; every
  // object of the parsed tree takes them.
  static CSdpDocument* Create(const px::SdpAllocHooks& hooks, const char* text, uint32_t length);
  // The decoder's parse: the same, constructed in storage when it is given
  // (sizeof(CSdpDocument) bytes aligned to px::kRecordAlign, which the
  // caller keeps: the document is then marked so that DestroyObject leaves
  // them alone), and, with keepText, keeping in its arena a second copy of
  // the host's text as it came (see StoreSdpText; texts of 5 bytes or fewer
  // are not kept, and a copy that cannot be made fails the parse).
  // sectionFactory makes the media sections (null: CSdpMediaDescriptor's,
  // whose sections never change; an encoder's document takes the media
  // encoder's, so that its host can edit them).
  static CSdpDocument* CreateParsed(const px::SdpAllocHooks& hooks, void* storage, const char* text,
                                    uint32_t length,
                                    CSdpMediaDescriptor::Factory sectionFactory = nullptr,
                                    bool keepText = true);

  // The parse loop: 1 success, -1 a field line failed, -2 a text line's copy
  // could not be made (both stop the parse), -3 nothing parsed.
  int32_t ParseText(char* text, uint32_t* bytesLeft);

  px::SdpLock& GetLock() { return m_lock; }

  // Unlocked reads of what the getters below answer, for a caller that holds
  // GetLock() across a whole walk (the encoder's writer, for a generation),
  // or that reads a document nothing can change (a decoder's queries).
  int32_t VersionUnlocked() const { return m_version; }
  const CSdpOriginField* OriginUnlocked() const { return m_origin; }
  const char* SessionNameUnlocked() const { return m_sessionName; }
  const char* InformationUnlocked() const { return m_information; }
  const char* UriUnlocked() const { return m_uri; }
  const px::SdpList<char*>& EmailsUnlocked() const { return m_emails; }
  const px::SdpList<char*>& PhonesUnlocked() const { return m_phones; }
  const CSdpConnectionField* ConnectionUnlocked() const { return m_connection; }
  const px::SdpList<CSdpBandwidthField*>& BandwidthsUnlocked() const { return m_bandwidths; }
  const px::SdpList<CSdpTimeField*>& TimesUnlocked() const { return m_times; }
  const CSdpKeyField* KeyUnlocked() const { return m_key; }
  const px::SdpList<CSdpAttributeLine*>& AttributesUnlocked() const { return m_attributes; }
  // False when no session a= line can answer a lookup of name: the
  // document is as parsed, and no pair name begins with name's first letter.
  bool MayHaveAttribute(const char* name) const {
    return !m_asParsed ||
           (m_attributeLetters & (1u << (static_cast<unsigned char>(name[0]) & 31u))) != 0;
  }
  const px::SdpList<CSdpMediaDescriptor*>& MediaUnlocked() const { return m_media; }
  // What GetSdpText answers.
  const char* SdpTextUnlocked(uint32_t* length) const {
    if (m_sdpText && length) *length = m_sdpTextLen;
    return m_sdpText;
  }

  // Locked getters. Lists are handed out by reference; a caller that walks
  // one holds GetLock() while it does.
  const px::SdpList<CSdpAttributeLine*>& GetAttributes();
  CSdpBandwidthField* GetBandwidth(uint32_t index);
  uint32_t GetBandwidthCount();
  CSdpConnectionField* GetConnection();
  const px::SdpList<char*>& GetEmails();
  const px::SdpList<char*>& GetPhones();
  // m_sdpText; *length is set only when a text is stored.
  const char* GetSdpText(uint32_t* length);
  const char* GetInformation();
  const char* GetUri();
  const char* GetSessionName();
  CSdpKeyField* GetKey();
  CSdpOriginField* GetOrigin();
  int32_t GetVersion();
  const px::SdpList<CSdpMediaDescriptor*>& GetMedia();
  const px::SdpList<CSdpTimeField*>& GetTimes();

  // Takes ownership. False when field is null or the list cannot grow; the
  // field has then been deleted (when non-null).
  bool AddBandwidth(CSdpBandwidthField* field);
  // Deletes and erases the first entry with this address; nothing when absent.
  void RemoveBandwidth(CSdpBandwidthField* field);
  // Keeps a copy of more than 5 bytes of text: 1 stored, -1 null or too short,
  // -2 no memory (the previous text is kept).
  int32_t StoreSdpText(const char* text, uint32_t length);

  // Set when the document's storage is not its own block but part of its
  // owner's (the decoder's); DestroyObject then leaves the storage alone.
  bool m_sharedStorage = false;

  // The encoder's setters. Text copies hold at most len bytes and stop at a
  // NUL; a failed allocation (or a negative length) changes nothing. Missing
  // field objects are created with the document's hooks.
  void SetVersion(int32_t v);
  void SetSessionName(const char* t, int32_t len);
  void SetInformation(const char* t, int32_t len);
  void SetUri(const char* t, int32_t len);
  void SetOriginUserName(const char* t, int32_t len);
  void SetOriginAddress(const char* t, int32_t len);
  void SetOriginSessionId(int64_t v);
  void SetOriginSessionVersion(int64_t v);
  // The renewal a change of the encoder makes (see CSdpOriginField).
  void RenewOriginSessionVersion(int64_t clock);
  void SetOriginNetType(int32_t v);
  void SetOriginAddrType(int32_t v);
  void SetConnectionAddress(const char* t, int32_t len);
  void SetConnectionAddrType(int32_t v);
  void SetConnectionNetType(int32_t v);
  void SetConnectionTtl(uint8_t v);
  void SetConnectionNumAddresses(uint8_t v);
  void SetKeyMethod(int32_t v);
  void SetKeyData(const char* t, int32_t len);
  // Appends a copy; an entry equal to t without regard to case is replaced,
  // so the new entry always comes last.
  void AddEmail(const char* t, int32_t len);
  void AddPhone(const char* t, int32_t len);
  // The first entry equal to t without regard to case is freed and erased.
  void RemoveEmail(const char* t);
  void RemovePhone(const char* t);
  // All pairs set here live in one attribute field, made by the first call
  // and appended after the fields of the parse; each is appended to it.
  void SetAttribute(const char* name, const char* value, int32_t nameLen, int32_t valueLen);
  // Removes the first pair called name from each field in turn, until a field
  // is left without pairs: that field is destroyed and the walk stops.
  void RemoveAttribute(const char* name);
  // Removes every pair of exactly that name from every field in one pass; a
  // field that had pairs and is left without any is destroyed.
  void RemoveEveryAttribute(const char* name);
  // On the first bandwidth field (created if none).
  void SetBandwidthType(const char* name, int32_t len);
  void SetBandwidthValue(int32_t v);
  void RemoveFirstBandwidth();
  // On the first time field (created if none); t is read as NUL-terminated.
  void SetStartTime(const char* t, int32_t len);
  void SetStopTime(const char* t, int32_t len);
  void DeleteKey();
  void ClearInformation();
  void ClearUri();
  void ClearSessionName();
  // Appends media, a section that no document holds yet (one just made), in
  // constant time: the list is not searched. False when media is null or the
  // list cannot grow: the caller still owns media.
  bool AddMedia(CSdpMediaDescriptor* media);
  // Destroys and erases the section whose ISdpMediaInfo is media.
  void RemoveMedia(Plexwood::NetworkStreaming::ISdpMediaInfo* media);

private:
  // Room that the arena's first block gives the tree beside the copies of
  // the text: in half bytes per byte of text, and for every text. A parse of
  // the common descriptions needs about two and a half to three bytes of
  // tree per byte of text (a= lines of 40 to 60 bytes each, sections of
  // about 330, the decoder's own block aside); what the first block leaves
  // unused counts as held, and a tree that outgrows it takes a later block
  // (a quarter of what the arena holds, see SdpArena), which costs an
  // allocation and the slow path of the object that meets the block's end:
  // on the common set 2.3 blocks a parse with the decoder's, against 2.2
  // with three bytes of room, for 5 % less held.
  static constexpr size_t kTreeHalfBytesPerTextByte = 5;
  static constexpr size_t kTreeBytes = 1024;
  // The largest first block sized for the tree's room (a block for the
  // copies alone may be larger), just below 32 MiB. glibc's malloc maps a
  // block above its mmap threshold afresh on every call, and raises the
  // threshold to the size of such a block when it is freed, up to 32 MiB
  // (with twice that for the free top of the heap that it keeps). A parse
  // of a large text whose largest block stays below that keeps reusing the
  // same memory from the second parse on, instead of faulting in fresh
  // pages for every one (which costs more than the parse of the text they
  // hold); later blocks are far smaller (see SdpArena).
  static constexpr uint64_t kLargestFirstBlock = uint64_t{32} * 1024 * 1024 - 64 * 1024;
  // The parse copy of length bytes of text, NUL-terminated, in the arena's
  // first block, which is sized for it, the kept copy when keep is set, and
  // the tree; null when the block cannot be had.
  char* CopyForParse(const char* text, uint32_t length, bool keep);
  // StoreSdpText for the text the document was just parsed from, while the
  // factory still holds it alone (so without the lock): the copy goes to the
  // document's arena, with the rest of the parsed tree.
  int32_t StoreParsedText(const char* text, uint32_t length);
  int32_t DispatchLine(char** pos, uint32_t* bytesLeft, const char** nulHint);
  int32_t ParseTextLine(char type, char** pos, uint32_t* bytesLeft);
  // ParseTextLine's part for the i=, u=, e= and p= values (len bytes, none
  // for an empty value), which are rarer than v= and s=.
  [[gnu::noinline]] int32_t ParseOtherTextLine(char type, char* value, uint32_t len);
  // The text of a line's value: its first n bytes of the len before the
  // line's LF (which the parse loop has overwritten by a NUL already). In the
  // document's parse copy that is the line's own bytes, ended by a NUL over
  // the byte after them (the CR of a CR LF end) when they stop short of the
  // LF; in any other text, a copy in the arena. Null when a copy cannot be
  // made.
  char* LineText(char* value, size_t n, size_t len);
  int32_t ParseOriginLine(char** pos, uint32_t* bytesLeft);
  int32_t ParseConnectionLine(char** pos, uint32_t* bytesLeft);
  int32_t ParseBandwidthLine(char** pos, uint32_t* bytesLeft);
  int32_t ParseTimeLine(char** pos, uint32_t* bytesLeft);
  int32_t ParseKeyLine(char** pos, uint32_t* bytesLeft);
  int32_t ParseMediaLine(char** pos, uint32_t* bytesLeft, const char** nulHint);
  int32_t ParseAttributeLine(char** pos, uint32_t* bytesLeft);

  CSdpOriginField* EnsureOrigin();
  CSdpConnectionField* EnsureConnection();
  CSdpKeyField* EnsureKey();
  CSdpBandwidthField* EnsureFirstBandwidth();
  CSdpTimeField* EnsureFirstTime();
  void ReplaceText(char** member, const char* t, int32_t len);
  // Frees a text of the document unless the parse put it in the arena.
  void FreeText(char* text) const {
    if (text && !m_arena.Owns(text)) Free(text);
  }
  // keys serve list (m_emailKeys for m_emails, m_phoneKeys for m_phones).
  void AddListText(px::SdpList<char*>& list, px::SdpTextKeyCounts& keys, const char* t,
                   int32_t len);
  void RemoveListText(px::SdpList<char*>& list, px::SdpTextKeyCounts& keys, const char* t);

  uint32_t m_sdpTextLen = 0;
  char* m_sdpText = nullptr;
  char* m_uri = nullptr;
  char* m_information = nullptr;
  char* m_sessionName = nullptr;
  int32_t m_version = 0;
  CSdpKeyField* m_key = nullptr;
  CSdpOriginField* m_origin = nullptr;
  CSdpConnectionField* m_connection = nullptr;
  // Storage of the objects that ParseText makes and of the lists below; it
  // goes with the document, after them (so it is declared before them). A
  // list that a setter grows later leaves its old storage here too, which
  // its doubling keeps below the list's own size.
  px::SdpArena m_arena;
  px::SdpList<char*> m_emails;
  px::SdpList<char*> m_phones;
  // The keys of the e= and p= texts, so that AddEmail and AddPhone, which
  // give up an entry equal to the new text, need not walk a long list to
  // learn that none is. Made by those setters once a list is long enough;
  // counts that no longer add up to their list's size are made again.
  px::SdpTextKeyCounts m_emailKeys{*this};
  px::SdpTextKeyCounts m_phoneKeys{*this};
  px::SdpList<CSdpAttributeLine*> m_attributes;
  // The field of m_attributes that SetAttribute adds to (null until it makes
  // one): never a parsed line's.
  CSdpAttributeField* m_addedAttributes = nullptr;
  px::SdpList<CSdpMediaDescriptor*> m_media;
  px::SdpList<CSdpTimeField*> m_times;
  px::SdpList<CSdpBandwidthField*> m_bandwidths;
  px::SdpLock m_lock;
  // Set by CreateParsed once the parse succeeded, cleared by every change
  // (ChangeGuard): while it is set, the texts, the origin, the connection and
  // the attribute fields are those the parse put in the arena, which own
  // nothing outside it, so the destructor leaves them to the arena without
  // freeing them or running their destructors.
  bool m_asParsed = false;
  // Set when a section of the parse owns something outside the arena, or
  // can be changed (the media encoders of an encoder's document); while the
  // document is as parsed and this is clear, the destructor leaves the
  // sections to the arena as well (see CSdpMediaDescriptor::LeavesAllToArena).
  bool m_sectionsOwnMore = false;
  // One bit for each first byte's low five bits of every pair name the parse
  // stored in m_attributes, every bit for a pair without a name (it answers
  // every lookup). While the document is as parsed, a lookup whose bit is
  // clear finds nothing and walks no line. (In the room after the flags.)
  uint32_t m_attributeLetters = 0;
  // What ParseText makes each media section with.
  CSdpMediaDescriptor::Factory m_sectionFactory = &CSdpMediaDescriptor::CreateParsed;

  // What every setter holds: the lock, and the document no longer counts as
  // parsed (cleared under the lock, since setters may run on any thread).
  class ChangeGuard {
  public:
    explicit ChangeGuard(CSdpDocument& doc) : m_guard(doc.m_lock) { doc.m_asParsed = false; }

  private:
    px::SdpLockGuard m_guard;
  };
};
