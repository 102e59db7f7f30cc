/*
 * Reads input from a file or from stdin ("-"), either whole or in blocks. ReadInput returns all
 * the bytes at once and also takes RTSP URLs, through FetchDescription; InputStreamBuffer hands
 * out one buffer at a time as a stream buffer. Both open paths with OpenFile and keep to
 * kMaxInputBytes, first by the reported size of a regular file, then by the bytes really read. Too
 * much input is thrown as kExitRejected, a failure to open or read as kExitUsage.
 */
#include "file_input.h"

#include "rtsp_fetch.h"
#include "tool_error.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sys/stat.h>

namespace pxtool {
namespace {

// Lets a unique_ptr own the file, so that it is closed when ReadAll throws as well.
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

std::string TooLargeMessage(const std::string& name) {
  return name + ": larger than " + std::to_string(kMaxInputBytes) +
         " bytes, the most the library takes in one description";
}

// Reads to the end, refusing to hold more than the library could take (a pipe
// has no size to ask for beforehand).
void ReadAll(std::FILE* f, const std::string& name, std::string& out) {
  char chunk[65536];
  for (;;) {
    size_t got = std::fread(chunk, 1, sizeof chunk, f);
    if (got > 0) {
      // Tested before the append, so out never grows beyond the limit.
      if (out.size() + got > kMaxInputBytes) throw ToolError(kExitRejected, TooLargeMessage(name));
      out.append(chunk, got);
    }
    // fread gives less than it was asked for only at the end or on an error, and ferror tells the
    // two apart.
    if (got < sizeof chunk) {
      if (std::ferror(f)) {
        throw ToolError(kExitUsage, name + ": cannot read: " + std::strerror(errno));
      }
      return;
    }
  }
}

// Opens a file (not "-"), refusing a directory and a regular file larger
// than kMaxInputBytes; st gets what stat says of it.
std::FILE* OpenFile(const std::string& path, const std::string& name, struct stat& st) {
  if (::stat(path.c_str(), &st) != 0) {
    throw ToolError(kExitUsage, name + ": cannot open: " + std::strerror(errno));
  }
  // Refused here because fopen can succeed on a directory, and the failure would then show only at
  // the first read.
  if (S_ISDIR(st.st_mode)) throw ToolError(kExitUsage, name + ": is a directory");
  // The size means something for regular files only. For pipes and devices, the count made while
  // reading keeps the limit.
  if (S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) > kMaxInputBytes) {
    throw ToolError(kExitRejected, TooLargeMessage(name));
  }
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) throw ToolError(kExitUsage, name + ": cannot open: " + std::strerror(errno));
  return f;
}

} // namespace

std::string DisplayName(const std::string& path) {
  if (IsRtspUrl(path)) return RedactedUrl(path);
  return path == "-" ? "<stdin>" : path;
}

InputText ReadInput(const std::string& path) {
  if (IsRtspUrl(path)) return FetchDescription(path);
  InputText input;
  input.name = DisplayName(path);
  if (path == "-") {
    ReadAll(stdin, input.name, input.bytes);
    return input;
  }
  struct stat st {};
  std::unique_ptr<std::FILE, FileCloser> f(OpenFile(path, input.name, st));
  // Spares the string from growing in steps. The size is only a hint: ReadAll still reads to the
  // end if the file has changed since.
  if (S_ISREG(st.st_mode)) input.bytes.reserve(static_cast<size_t>(st.st_size));
  ReadAll(f.get(), input.name, input.bytes);
  return input;
}

InputStreamBuffer::InputStreamBuffer(const std::string& path) : m_name(DisplayName(path)) {
  if (path == "-") {
    m_file = stdin;
    return;
  }
  struct stat st {};
  m_file = OpenFile(path, m_name, st);
  // Marks the file as opened by this object, so the destructor closes it; the stdin branch returns
  // before this.
  m_close = true;
}

InputStreamBuffer::~InputStreamBuffer() {
  if (m_close) std::fclose(m_file);
}

InputStreamBuffer::int_type InputStreamBuffer::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  const size_t got = std::fread(m_buffer, 1, sizeof m_buffer, m_file);
  if (got == 0) {
    if (std::ferror(m_file)) {
      throw ToolError(kExitUsage, m_name + ": cannot read: " + std::strerror(errno));
    }
    return traits_type::eof();
  }
  // Counts over all refills, so the limit holds for the whole input and not for one block. The
  // block that passes it is never handed out, as setg comes after the test.
  m_read += got;
  if (m_read > kMaxInputBytes) throw ToolError(kExitRejected, TooLargeMessage(m_name));
  setg(m_buffer, m_buffer, m_buffer + got);
  return traits_type::to_int_type(*gptr());
}

} // namespace pxtool
