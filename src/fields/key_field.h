// CSdpKeyField: an encryption-key line, at media level (or set by the
// encoder for the session).
//
//   k=<method>[:<encryption key>]
//
// The method is matched by prefix (base64, clear, uri, prompt); the key data
// is kept as text, never decoded. The line as read is kept as the raw line.
#pragma once

#include "scan/field_base.h"

#include <cstdint>

class CSdpKeyField : public CSdpRawLineField {
public:
  explicit CSdpKeyField(px::SdpResourceCallback getRc);
  explicit CSdpKeyField(const px::SdpAllocHooks& hooks);
  ~CSdpKeyField() override;
  CSdpKeyField(const CSdpKeyField&) = delete;
  CSdpKeyField& operator=(const CSdpKeyField&) = delete;

  static CSdpKeyField* Create(px::SdpResourceCallback getRc, char** pos, uint32_t* bytesLeft);
  // With the owner's hooks; the field is placed in arena when it is given.
  static CSdpKeyField* Create(const px::SdpAllocHooks& hooks, char** pos, uint32_t* bytesLeft,
                              px::SdpArena* arena = nullptr);
  // 1 parsed; 0 no value; -1 empty cursor; -2 out of memory. On failure the
  // cursor and the field are unchanged.
  int32_t Parse(char** pos, uint32_t* bytesLeft);

  int32_t GetMethod() const { return m_method; }
  const char* GetKeyData() const { return m_keyData; }
  // The parsed line after "k=" up to its CR or LF (the raw line), while no
  // setter has changed the key since; null otherwise. The writer puts it out
  // as read.
  const char* LineAsRead() const { return m_asRead ? m_rawLine : nullptr; }

  void SetMethod(int32_t v) {
    m_method = v;
    m_asRead = false;
  }
  // Copies first, then replaces the old data: false, with the field
  // unchanged, when the copy cannot be made (see px::CopyHostText).
  bool SetKeyData(const char* text, int32_t len);

private:
  int32_t m_method = 0;  // SDP_KEY_CLEAR
  bool m_asRead = false; // m_rawLine is the line as read, unchanged since
  char* m_keyData = nullptr;
};
