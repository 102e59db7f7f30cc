// Hexadecimal renderings of binary data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pxtool {

// Lower-case pairs without separators: "000000016742".
std::string HexString(const uint8_t* data, size_t length);
std::string HexString(const std::vector<uint8_t>& data);

// Lower-case pairs separated by single spaces: "00 00 00 01".
std::string SpacedHex(const uint8_t* data, size_t length);

// Lines of 16 bytes, each "<indent>0000  00 00 00 01 67 ...\n" with a hex offset.
std::string HexDump(const std::vector<uint8_t>& data, const std::string& indent);

} // namespace pxtool
