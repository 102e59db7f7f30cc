// Reading a whole description into memory, from a file, from stdin ("-") or
// from an RTSP server (an rtsp:// URL, see rtsp_fetch.h).
#pragma once

#include <cstdint>
#include <cstdio>
#include <streambuf>
#include <string>

namespace pxtool {

// The library takes the length of a text as a 32-bit count, so this is the
// largest input the tool hands on.
constexpr uint64_t kMaxInputBytes = UINT32_MAX;

struct InputText {
  std::string name;  // as given, or "<stdin>" for "-"
  std::string bytes; // the whole content
};

// The name used in messages for a path ("-" is stdin, a URL shown without
// its user name and password).
std::string DisplayName(const std::string& path);

// Reads the whole input. Throws ToolError: kExitUsage when it cannot be opened
// or read (or is a directory), kExitRejected when it is larger than
// kMaxInputBytes. An empty input is returned as such; callers decide.
InputText ReadInput(const std::string& path);

// An input read as it is parsed (build's JSON document, which need not be
// held whole beside the tree made of it): a file, or stdin for "-", as a
// stream buffer of 64 KiB. The constructor throws ToolError as ReadInput
// does for a file it cannot open; a read that fails, and more than
// kMaxInputBytes, throw from the read as ReadInput would.
class InputStreamBuffer : public std::streambuf {
public:
  explicit InputStreamBuffer(const std::string& path);
  ~InputStreamBuffer() override;
  InputStreamBuffer(const InputStreamBuffer&) = delete;
  InputStreamBuffer& operator=(const InputStreamBuffer&) = delete;
  const std::string& Name() const { return m_name; }

protected:
  int_type underflow() override;

private:
  std::string m_name;
  std::FILE* m_file = nullptr;
  bool m_close = false;
  uint64_t m_read = 0;
  char m_buffer[65536];
};

} // namespace pxtool
