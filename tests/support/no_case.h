// Text comparison shared by the tests' own models of the library's rules.
#pragma once

#include <cctype>
#include <string>

namespace pxtest {

// a and b equal without regard to ASCII letter case.
inline bool SameNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

} // namespace pxtest
