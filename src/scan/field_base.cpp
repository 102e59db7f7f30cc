#include "scan/field_base.h"

#include <cstring>

CSdpFieldBase::~CSdpFieldBase() = default;

int32_t CSdpFieldBase::GetRawLine(void*, uint32_t* size) {
  if (!m_parsed) return -3;
  *size = 0;
  return -1;
}

CSdpRawLineField::~CSdpRawLineField() {
  if (!m_rawLineShared) Free(m_rawLine);
  m_rawLine = nullptr;
}

int32_t CSdpRawLineField::GetRawLine(void* buffer, uint32_t* size) {
  if (!m_parsed) return -3;
  if (!m_rawLine) {
    *size = 0;
    return -1;
  }
  if (!buffer || *size < m_rawLen) {
    *size = m_rawLen;
    return 0;
  }
  *size = m_rawLen;
  std::memcpy(buffer, m_rawLine, m_rawLen);
  return 1;
}
