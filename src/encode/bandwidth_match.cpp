/*
 * Decides whether a bandwidth field is the one a removal asks for: the requested name is reduced
 * to a class code, then class, name and value are compared in turn, and the first mismatch ends
 * the test.
 */
#include "encode/bandwidth_match.h"

#include "fields/bandwidth_field.h"
#include "scan/text_util.h"

#include <cstring>

namespace px {

int32_t ClassifyBandwidthName(const char* name) {
  if (TextStartsWithNoCase(name, "AS", 2)) return 2;
  if (TextStartsWithNoCase(name, "CT", 2)) return 1;
  if (TextStartsWithNoCase(name, "X-", 2)) return 5;
  if (TextStartsWithNoCase(name, "RS", 2)) return 3;
  if (TextStartsWithNoCase(name, "RR", 2)) return 4;
  return 0;
}

bool BandwidthMatches(const CSdpBandwidthField& field, const char* typeName,
                      const char* valueText) {
  if (typeName) {
    const int32_t type = ClassifyBandwidthName(typeName);
    if (field.GetType() != type) return false;
    // Classes 0 and 5 each cover many names, so equal codes prove little: a class 5 field named
    // X-A passes the test above for "X-b" and is turned down here.
    if ((type == 0 || type == 5) && field.GetTypeName() &&
        std::strcmp(field.GetTypeName(), typeName) != 0) {
      return false;
    }
  }
  // The value text is read up to its NUL, as the C library's atoi reads it.
  if (valueText && field.GetValue() != ParseDecimal32(valueText)) return false;
  return true;
}

} // namespace px
