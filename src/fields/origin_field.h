// CSdpOriginField: the origin line of a session description.
//
//   o=<username> <sess-id> <sess-version> <nettype> <addrtype> <unicast-address>
//
// The text after "o=" (CR included) is kept as the raw line. Tokens end at a
// single space, TAB or CR, so two separators in a row give an empty token and
// shift the later ones; malformed tokens never fail the line.
#pragma once

#include "scan/field_base.h"

#include <cstdint>

class CSdpOriginField : public CSdpRawLineField {
public:
  explicit CSdpOriginField(px::SdpResourceCallback getRc);
  explicit CSdpOriginField(const px::SdpAllocHooks& hooks);
  ~CSdpOriginField() override;
  CSdpOriginField(const CSdpOriginField&) = delete;
  CSdpOriginField& operator=(const CSdpOriginField&) = delete;

  static CSdpOriginField* Create(px::SdpResourceCallback getRc, char** pos, uint32_t* bytesLeft);
  // With the owner's hooks; the field is placed in arena when it is given.
  static CSdpOriginField* Create(const px::SdpAllocHooks& hooks, char** pos, uint32_t* bytesLeft,
                                 px::SdpArena* arena = nullptr);
  // 1 parsed; 0 no value; -1 empty cursor; -2 out of memory. On failure the
  // cursor and the field are unchanged.
  int32_t Parse(char** pos, uint32_t* bytesLeft);

  const char* GetUserName() const { return m_userName; }
  const char* GetAddress() const { return m_address; }
  // The numbers saturate at the 64-bit limits (ids of up to 2^64 - 1 are
  // common) and read as 0 without digits; the tokens as read are kept as
  // well, see SessionIdText.
  int64_t GetSessionId() const { return m_sessionId; }
  int64_t GetSessionVersion() const { return m_sessionVersion; }
  // The session id and version tokens of the parsed line, while no setter
  // has replaced the number: the writer puts them out as read, so that an id
  // beyond the signed range, one with leading zeros or one that is no
  // decimal number (0xAC4EC96E, 1698210484.879535) comes back unchanged.
  // Not NUL-terminated (they lie in the raw line); null and 0 for an empty
  // token or one with a NUL byte.
  const char* SessionIdText(uint32_t* len) const {
    *len = m_idTextLen;
    return m_idText;
  }
  const char* SessionVersionText(uint32_t* len) const {
    *len = m_versionTextLen;
    return m_versionText;
  }
  // The parsed line after "o=" (without the CR of a CR LF end), while no
  // setter has changed the field: the writer puts it out as read, also when
  // it does not hold the six tokens (cameras that send seven, a missing
  // address). Not NUL-terminated; null and 0 otherwise, and for a line with
  // a CR or a NUL inside it.
  const char* LineAsRead(uint32_t* len) const {
    *len = m_asRead ? m_asReadLen : 0;
    return m_asRead ? m_rawLine : nullptr;
  }
  int32_t GetAddrType() const { return m_addrType; }
  int32_t GetNetType() const { return m_netType; }

  // The text setters copy first and replace the old text only then: false,
  // with the field unchanged, when the copy cannot be made (a text that
  // px::CopyHostText refuses, or no storage). A user name may not hold spaces
  // (they separate the tokens), so every space of the copy becomes '_'.
  bool SetUserName(const char* text, int32_t len);
  bool SetAddress(const char* text, int32_t len);
  // A number set replaces the digits as read.
  void SetSessionId(int64_t v) {
    m_sessionId = v;
    m_idText = nullptr;
    m_idTextLen = 0;
    m_asRead = false;
  }
  void SetSessionVersion(int64_t v) {
    m_sessionVersion = v;
    m_versionText = nullptr;
    m_versionTextLen = 0;
    m_asRead = false;
  }
  // Renews the version for a changed description: the next number after
  // the one held, or clock when that is higher. A version read beyond the
  // signed range counts with its digits, so a renewal never writes a
  // version lower than the one a peer last saw (RFC 3264, 8: a modified
  // description carries a higher version).
  void RenewSessionVersion(int64_t clock);
  void SetAddrType(int32_t v) {
    m_addrType = v;
    m_asRead = false;
  }
  void SetNetType(int32_t v) {
    m_netType = v;
    m_asRead = false;
  }

  // A line as the parse scanned it (defined with the parser).
  struct ScannedLine;

private:
  // Frees the user name and address unless they lie in the raw line's block.
  void FreeTexts();
  // Takes a scanned line: copies the value, the user name and the address
  // into raw, a block of the size they need, and reads the other tokens.
  // Replaces nothing: the caller has freed what the field held.
  void Fill(char* raw, const ScannedLine& line, bool rawShared);
  // Create in arena for a line scanned from n bytes of text.
  static CSdpOriginField* CreateFromLine(const px::SdpAllocHooks& hooks, px::SdpArena* arena,
                                         const ScannedLine& line, uint32_t n, char** pos,
                                         uint32_t* bytesLeft);

  // A parse keeps the raw line, the user name and the address in one block
  // (m_rawLine heads it); a setter gives its text a block of its own.
  // The words first, then the 32-bit members, then the flags and the
  // digits, which so pack without gaps.
  char* m_userName = nullptr;
  char* m_address = nullptr;
  int64_t m_sessionId = 0;
  int64_t m_sessionVersion = 0;
  const char* m_idText = nullptr; // in m_rawLine
  const char* m_versionText = nullptr;
  uint32_t m_idTextLen = 0;
  uint32_t m_versionTextLen = 0;
  uint32_t m_asReadLen = 0;
  int32_t m_addrType = 0; // SDP_ADDR_IP4
  int32_t m_netType = 0;  // SDP_NET_IN
  bool m_userInRaw = false;
  bool m_addressInRaw = false;
  bool m_asRead = false; // m_rawLine is the line as read, unchanged since
  // The digits of a renewed version beyond the signed range, which
  // m_versionText then points at (20 digits at most).
  char m_renewedDigits[21] = {};
};
