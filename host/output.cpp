/*
 * Replaces a file by way of a temporary one, lays out text tables and escapes text for XML. The
 * file writer checks each step and goes on to the rename only when the data has been flushed,
 * synced and closed. The table printer passes over the rows twice, first to measure and then to
 * print, so the rows must all be in memory.
 */
#include "host/output.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/host_error.h"

namespace host {

namespace {

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx). "é" is the two bytes C3 A9
// and counts as 1.
size_t Width(const std::string& text) {
    size_t n = 0;
    for (unsigned char c : text) n += (c & 0xC0) != 0x80;
    return n;
}

}  // namespace

void WriteFileAtomically(const std::string& path, const std::string& content) {
    // The temporary file lies in the target's own folder, because rename cannot cross file
    // systems.
    const std::string temp = path + ".tmp-" + std::to_string(getpid());
    std::FILE* file = std::fopen(temp.c_str(), "wb");
    if (file == nullptr) throw FileError(path, std::string("cannot be written: ") + std::strerror(errno));
    bool ok = std::fwrite(content.data(), 1, content.size(), file) == content.size();
    ok = std::fflush(file) == 0 && ok;
    ok = fsync(fileno(file)) == 0 && ok;
    // Saved here because fclose and remove may change errno before the message is built.
    int error = errno;
    ok = std::fclose(file) == 0 && ok;
    if (ok && std::rename(temp.c_str(), path.c_str()) == 0) return;
    if (ok) error = errno;
    std::remove(temp.c_str());
    throw FileError(path, std::string("cannot be written: ") + std::strerror(error));
}

void PrintTable(std::ostream& out, const Row& header, const std::vector<Row>& rows) {
    std::vector<size_t> widths(header.size(), 0);
    auto measure = [&](const Row& row) {
        // Cells beyond the header's columns are neither measured nor printed; a short row is fine.
        for (size_t i = 0; i < row.size() && i < widths.size(); ++i) widths[i] = std::max(widths[i], Width(row[i]));
    };
    measure(header);
    for (const Row& row : rows) measure(row);
    auto print = [&](const Row& row) {
        std::string line;
        for (size_t i = 0; i < row.size() && i < widths.size(); ++i) {
            line += row[i];
            // The last cell of a row gets no trailing blanks. In a column 5 wide, "ab" is followed
            // by 5 - 2 + 2 = 5 blanks.
            if (i + 1 < row.size()) line += std::string(widths[i] - Width(row[i]) + 2, ' ');
        }
        out << line << '\n';
    };
    print(header);
    for (const Row& row : rows) print(row);
}

std::string XmlEscape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default:
                // XML 1.0 does not allow these control characters even when escaped, so each
                // becomes a blank. Without the cast, UTF-8 bytes from 0x80 up would be negative
                // where char is signed and would be blanked too.
                if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') {
                    out += ' ';
                } else {
                    out += c;
                }
        }
    }
    return out;
}

}  // namespace host
