// A catalogue file checked before the component loads it, so a user learns where the XML breaks.
#pragma once

#include <string>

namespace host {

// Empty when `xml` is well formed; else "line N: what is wrong".
std::string FindXmlError(const std::string& xml);

// Throws HostError for a missing or unreadable file, XML that does not parse (with its line) or a
// document whose root is not <catalogue>.
void CheckCatalogueFile(const std::string& path);

}  // namespace host
