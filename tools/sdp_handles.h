// Owning handles for the library's two top-level objects. The tool is a
// plain host: it passes no resource callback, so the library allocates with
// the standard malloc and free, and every object is given up with Release.
#pragma once

#include <px_parser_sdp.h>

#include <string>

namespace pxtool {

namespace pxsdp = Plexwood::NetworkStreaming;

template <typename Interface> class LibraryRef {
public:
  explicit LibraryRef(Interface* object) : m_object(object) {}
  ~LibraryRef() {
    if (m_object) m_object->Release();
  }
  LibraryRef(LibraryRef&& other) noexcept : m_object(other.m_object) { other.m_object = nullptr; }
  LibraryRef(const LibraryRef&) = delete;
  LibraryRef& operator=(const LibraryRef&) = delete;
  Interface* operator->() const { return m_object; }
  Interface& operator*() const { return *m_object; }
  Interface* get() const { return m_object; }

private:
  Interface* m_object;
};

using DecoderRef = LibraryRef<pxsdp::ISdpDecoder>;
using EncoderRef = LibraryRef<pxsdp::ISdpEncoder>;

// A new decoder in the tool's parse mode (diagnostics.h); throws
// ToolError(kExitUsage) when the library has no storage.
DecoderRef NewDecoder();
// A new encoder in the tool's parse mode; throws ToolError(kExitUsage) when
// the library has no storage.
EncoderRef NewEncoder();

// Parses the bytes of one input with the decoder. Throws ToolError
// (kExitRejected) for an empty input, and RejectedText with the library's
// reason for a text it rejects.
void ParseOrThrow(pxsdp::ISdpDecoder& decoder, const std::string& name, const std::string& bytes);

} // namespace pxtool
