// The SDP parsers of other projects as judges of a text: true when the
// parser accepts it. Each is compiled only when its library was found (their
// headers cannot share one translation unit: oSIP and Sofia-SIP declare the
// same type names).
#pragma once

#include <string>

namespace pxreceivers {

bool GstreamerAccepts(const std::string& text);
bool OsipAccepts(const std::string& text);
bool SofiaAccepts(const std::string& text);

} // namespace pxreceivers
