/*
 * Turns bytes into lower-case hex text. One helper writes the two digits of a byte for all forms,
 * and the dump builds its rows from the spaced form.
 */
#include "hex_text.h"

#include <cstdio>

namespace pxtool {
namespace {
const char kDigits[] = "0123456789abcdef";

void AppendByte(std::string& out, uint8_t b) {
  out.push_back(kDigits[b >> 4]);
  out.push_back(kDigits[b & 0x0F]);
}
} // namespace

std::string HexString(const uint8_t* data, size_t length) {
  std::string out;
  out.reserve(length * 2);
  for (size_t i = 0; i < length; ++i)
    AppendByte(out, data[i]);
  return out;
}

std::string HexString(const std::vector<uint8_t>& data) {
  return HexString(data.data(), data.size());
}

std::string SpacedHex(const uint8_t* data, size_t length) {
  std::string out;
  // One character more than needed, since no blank goes before the first byte.
  out.reserve(length * 3);
  for (size_t i = 0; i < length; ++i) {
    if (i > 0) out.push_back(' ');
    AppendByte(out, data[i]);
  }
  return out;
}

std::string HexDump(const std::vector<uint8_t>& data, const std::string& indent) {
  std::string out;
  for (size_t row = 0; row < data.size(); row += 16) {
    char offset[24];
    std::snprintf(offset, sizeof offset, "%04zx  ", row);
    // The last row may be short: 20 bytes give rows of 16 and 4, and empty data gives no row.
    size_t n = data.size() - row < 16 ? data.size() - row : 16;
    out += indent;
    out += offset;
    out += SpacedHex(data.data() + row, n);
    out += '\n';
  }
  return out;
}

} // namespace pxtool
