// One SDP implementation as the benchmarks see it: create + parse + free of a
// description, and, where it has a writer, writing a parsed description back
// as text. Our library and each peer implement it; so does the floor, which
// only finds the lines.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace pxbench {

struct Text {
  std::string name; // path below the corpus folder, or the generated shape and size
  std::string data; // the bytes (std::string keeps a NUL after them for the C peers)
};

class Engine {
public:
  virtual ~Engine() = default;
  virtual const char* Name() const = 0;
  // Creates a parser, parses text and frees everything; true when accepted.
  virtual bool ParseFree(const Text& text) = 0;
  // Creates a parser and parses text, keeping what the parse made: the heap
  // held after a parse is counted between this and FreeKept. Null when the
  // text is rejected (what the rejection made is freed) or the engine keeps
  // nothing.
  virtual void* ParseKeep(const Text& /*text*/) { return nullptr; }
  virtual void FreeKept(void* /*kept*/) {}
  // Why ParseFree rejects text (asked only after a rejection).
  virtual std::string RejectReason(const Text& text) = 0;
  // The host's whole job: creates a parser, parses text, reads every value
  // of the parsed description (every query, or every field of the parsed
  // structure, each one touched so that no read can be dropped) and frees
  // everything. Returns a checksum of what was read, and sets *accepted.
  virtual bool HasReader() const { return false; }
  virtual uint64_t ParseRead(const Text& /*text*/, bool* accepted) {
    *accepted = false;
    return 0;
  }
  virtual bool HasWriter() const { return false; }
  // A parsed description ready to be written again and again; null when the
  // text cannot be parsed or this engine cannot write it.
  virtual void* PrepareWrite(const Text& /*text*/) { return nullptr; }
  // Writes the prepared description to text, frees that text and returns its
  // length (0 on failure).
  virtual size_t Write(void* /*prepared*/) { return 0; }
  virtual void ReleaseWrite(void* /*prepared*/) {}
};

// Factories; each returns null when that engine was not compiled in.
std::unique_ptr<Engine> MakeOursEngine();
std::unique_ptr<Engine> MakeFloorEngine();
std::unique_ptr<Engine> MakeGstEngine();
std::unique_ptr<Engine> MakeOsipEngine();
std::unique_ptr<Engine> MakeSofiaEngine();

} // namespace pxbench
