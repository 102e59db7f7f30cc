// CSdpConnectionField: a connection line, at session or media level.
//
//   c=<nettype> <addrtype> <connection-address>[/<ttl>[/<number of addresses>]]
//
// The two numbers are stored in line order whatever the address type (for an
// IP6 address the single number lands in the TTL) and keep their low 8 bits.
#pragma once

#include "scan/field_base.h"

#include <cstdint>

class CSdpConnectionField : public CSdpFieldBase {
public:
  explicit CSdpConnectionField(px::SdpResourceCallback getRc);
  explicit CSdpConnectionField(const px::SdpAllocHooks& hooks);
  ~CSdpConnectionField() override;
  CSdpConnectionField(const CSdpConnectionField&) = delete;
  CSdpConnectionField& operator=(const CSdpConnectionField&) = delete;

  static CSdpConnectionField* Create(px::SdpResourceCallback getRc, char** pos,
                                     uint32_t* bytesLeft);
  // With the owner's hooks; the field is placed in arena when it is given.
  static CSdpConnectionField* Create(const px::SdpAllocHooks& hooks, char** pos,
                                     uint32_t* bytesLeft, px::SdpArena* arena = nullptr);
  // 1 parsed; 0 malformed; -1 empty cursor; -2 out of memory. On failure the
  // cursor and the field are unchanged. In a tolerant parse, 2 (kSdpSkipped)
  // for a line that is passed over (see CreateOrSkip).
  int32_t Parse(char** pos, uint32_t* bytesLeft);

  // The factory of a line inside a document's or a section's parse: 1 with
  // *out the field; 2 (kSdpSkipped) when a tolerant parse passes over the
  // line (no field, the cursor unchanged: the caller skips the line and
  // keeps the connection it had); -1 when the line fails, or memory does.
  static int32_t CreateOrSkip(const px::SdpAllocHooks& hooks, char** pos, uint32_t* bytesLeft,
                              px::SdpArena* arena, CSdpConnectionField** out);

  const char* GetAddress() const { return m_address; }
  int32_t GetTtl() const { return m_ttl; }
  int32_t GetNumAddresses() const { return m_numAddresses; }
  int32_t GetAddrType() const { return m_addrType; }
  int32_t GetNetType() const { return m_netType; }

  // Copies first, then replaces the old address: false, with the field
  // unchanged, when the copy cannot be made (see px::CopyHostText).
  bool SetAddress(const char* text, int32_t len);
  void SetTtl(uint8_t v) { m_ttl = v; }
  void SetNumAddresses(uint8_t v) { m_numAddresses = v; }
  void SetAddrType(int32_t v) { m_addrType = v; }
  void SetNetType(int32_t v) { m_netType = v; }

  // A line as the parse scanned it (defined with the parser).
  struct ScannedLine;

private:
  // Scans the line at p (n bytes of text): false when it is malformed, or
  // passed over (out->skip).
  static bool ScanLine(char* p, uint32_t n, ScannedLine* out);
  // The line that the usual scan found malformed: its rejection reason, or
  // in a tolerant parse its reading (true) or a skip (out->skip).
  static bool ScanFaultyLine(char* line, uint32_t n, ScannedLine* out);
  // CreateOrSkip for a field on the hooks (no arena).
  static int32_t CreateOnHooks(const px::SdpAllocHooks& hooks, char** pos, uint32_t* bytesLeft,
                               CSdpConnectionField** out);
  // Takes a scanned line's types and numbers (the address is the caller's).
  void Take(const ScannedLine& line);

  // The small members first: the first two share the base's last word.
  bool m_addressShared = false; // m_address lies in the arena of its parse
  uint8_t m_ttl = 0;
  int32_t m_addrType = 2; // SDP_ADDR_NONE: not set
  int32_t m_netType = 1;  // SDP_NET_NONE: not set
  uint8_t m_numAddresses = 0;
  char* m_address = nullptr;
};
