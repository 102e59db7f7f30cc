// The match rule of RemoveBandwidth, shared by the session and the section
// encoders.
#pragma once

#include <cstdint>

class CSdpBandwidthField;

namespace px {

// The bandwidth class of a type name by its first two characters, letter
// case ignored: AS 2, CT 1, X- 5, RS 3, RR 4, anything else 0.
int32_t ClassifyBandwidthName(const char* name);

// Whether field matches RemoveBandwidth's arguments, either of which may be
// null to match any: the same class and, for an unknown or experimental type
// that carries a name, that name byte for byte; the same value, read from
// valueText as a decimal number.
bool BandwidthMatches(const CSdpBandwidthField& field, const char* typeName, const char* valueText);

} // namespace px
