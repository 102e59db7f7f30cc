// Our own layer for the routines that the media streaming kit takes from its
// networking library: the decoders of codec configuration (base64 parameter
// sets, hexadecimal config bytes) and the source of o= session values.
#pragma once

#include <cstdint>

namespace px_net_tools {

// Decodes textLength base64 characters (RFC 4648 standard alphabet, no line
// breaks or white space) into out. *inOutLength holds the room at out on the
// call and the number of bytes written after a true result; it is left alone
// on false. Never writes more than the room.
bool DecodeBase64(const char* text, uint64_t textLength, uint8_t* out, int32_t* inOutLength);
// DecodeBase64 that takes the URL-safe alphabet ('-' and '_' for '+' and '/')
// as well, in any mix with the standard one; otherwise the same.
bool DecodeBase64AnyAlphabet(const char* text, uint64_t textLength, uint8_t* out,
                             int32_t* inOutLength);

// Decodes byteCount bytes from the first 2 * byteCount of the textLength
// hexadecimal characters into the block that *outBuffer designates (at least
// byteCount bytes), in place: *outBuffer is never replaced or freed. Returns
// 1 on success, 0 for a character that is not a hexadecimal digit, -1 for
// bad arguments (negative sizes, too short a text, no buffer).
int32_t DecodeHex(const char* text, int32_t textLength, uint8_t** outBuffer, int32_t byteCount);

// A value for o= session ids and versions.
int64_t GetSessionValue(const void* object);

} // namespace px_net_tools
