/*
 * Counts references and destroys the object at zero.
 */
#include "frame/ref_counted.h"

uint32_t CNetRefCounted::AddRefImpl() {
  ++m_refCount;
  return static_cast<uint32_t>(m_refCount);
}

uint32_t CNetRefCounted::ReleaseImpl() {
  --m_refCount;
  if (m_refCount != 0) return static_cast<uint32_t>(m_refCount);
  // At 1, a paired AddRef and Release during destruction cannot reach zero again.
  m_refCount = 1;
  DeleteThis();
  return 0;
}
