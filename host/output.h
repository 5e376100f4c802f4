// What the host writes: files through a temporary name and a rename, so a failed run leaves no half
// file behind, and aligned text tables.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace host {

// Writes `content` to `path.tmp-PID`, then renames it over `path`; throws HostError, removing the
// temporary file, when either step fails.
void WriteFileAtomically(const std::string& path, const std::string& content);

using Row = std::vector<std::string>;

// Columns padded to their widest cell (counted in code points), two blanks apart.
void PrintTable(std::ostream& out, const Row& header, const std::vector<Row>& rows);

// Text for XML attribute values.
std::string XmlEscape(const std::string& text);

}  // namespace host
