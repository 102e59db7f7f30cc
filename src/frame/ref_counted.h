// CNetRefCounted: the reference count of the two top-level objects.
//
// A counted class derives from its exported interface first and from
// CNetRefCounted second, and forwards AddRef/Release of both bases to
// AddRefImpl/ReleaseImpl. The count is a plain integer: the host serialises
// AddRef and Release of one object.
#pragma once

#include <px_parser_sdp/sdp_interfaces.h>

#include <cstdint>

class CNetRefCounted : public Plexwood::NetworkStreaming::INetRefCounted {
public:
  CNetRefCounted() = default;
  CNetRefCounted(const CNetRefCounted&) = delete;
  CNetRefCounted& operator=(const CNetRefCounted&) = delete;

  uint32_t AddRefImpl();
  // At zero: resets the count to 1 and deletes the whole object through
  // DeleteThis (the most derived class's destructor and free hook); returns 0.
  uint32_t ReleaseImpl();

protected:
  ~CNetRefCounted() override = default;
  // Destroys the complete object and frees its storage with its own hook.
  virtual void DeleteThis() = 0;

  int32_t m_refCount = 1;
};
