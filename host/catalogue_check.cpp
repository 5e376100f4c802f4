/*
 * A single-pass scanner over XML text held in memory, which stops at the first fault and names the
 * line it has reached. Run() consumes the text between tags and hands each '<' to Markup(), which
 * passes one complete tag, comment, CDATA section, processing instruction or declaration. Both
 * advance the same cursor, i_, while the stack open_ pairs end tags with start tags. Only
 * structure is judged here, so unknown elements and attributes pass. CheckCatalogueFile() reads
 * the whole file, runs the scanner and only then compares the root's name.
 */
#include "host/catalogue_check.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "host/host_error.h"

namespace host {

namespace {

// Bytes from 0x80 up count as name characters, so UTF-8 names pass without being decoded. The
// casts matter: isalnum is undefined for a negative char.
bool IsNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.' || c == ':' ||
           (static_cast<unsigned char>(c) >= 0x80);
}

class Scanner {
public:
    explicit Scanner(const std::string& xml) : s_(xml) {}

    std::string Run() {
        while (i_ < s_.size()) {
            if (s_[i_] != '<') {
                if (s_[i_] == '&' && !Entity()) return Fail("bad character reference");
                // A successful Entity() has left i_ on the ';', so a reference outside the root is
                // refused here just like plain text.
                if (open_.empty() && !std::isspace(static_cast<unsigned char>(s_[i_])) && s_[i_] != '&')
                    return Fail("text outside the root element");
                Step();
                continue;
            }
            std::string error = Markup();
            if (!error.empty()) return error;
        }
        if (!open_.empty()) return Fail("element <" + open_.back() + "> is not closed");
        if (!sawRoot_) return Fail("no root element");
        return {};
    }
    const std::string& Root() const { return root_; }

private:
    // Lines are counted only here, so whatever may hold a line break has to be passed with Step().
    // Name() can advance i_ directly because '\n' is no name character.
    void Step() {
        if (s_[i_] == '\n') ++line_;
        ++i_;
    }
    // When `end` is not found i_ stays put, so Fail() names the line on which the unclosed
    // construct starts.
    bool Skip(const char* end) {
        size_t at = s_.find(end, i_);
        if (at == std::string::npos) return false;
        while (i_ < at + std::strlen(end)) Step();
        return true;
    }
    std::string Fail(const std::string& what) const { return "line " + std::to_string(line_) + ": " + what; }
    bool Entity() {
        size_t end = s_.find(';', i_);
        // The distance includes the '&': "&amp;" gives 4. The limit keeps a stray '&' from pairing
        // with a ';' far along in the text.
        if (end == std::string::npos || end - i_ > 12) return false;
        std::string name = s_.substr(i_ + 1, end - i_ - 1);
        bool ok = name == "amp" || name == "lt" || name == "gt" || name == "quot" || name == "apos" ||
                  (name.size() > 1 && name[0] == '#');
        if (ok) i_ = end;  // Step() in the caller moves past ';'
        return ok;
    }
    std::string Name(std::string* name) {
        size_t start = i_;
        while (i_ < s_.size() && IsNameChar(s_[i_])) ++i_;
        if (i_ == start) return Fail("a name is missing");
        *name = s_.substr(start, i_ - start);
        return {};
    }
    void Blanks() {
        while (i_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[i_]))) Step();
    }
    std::string Markup() {
        // "<!" is a prefix of the comment and CDATA openings, so it has to be tested after them;
        // otherwise a comment would end at its first '>'.
        if (s_.compare(i_, 4, "<!--") == 0) return Skip("-->") ? "" : Fail("comment is not closed");
        if (s_.compare(i_, 9, "<![CDATA[") == 0) return Skip("]]>") ? "" : Fail("CDATA section is not closed");
        if (s_.compare(i_, 2, "<?") == 0) return Skip("?>") ? "" : Fail("processing instruction is not closed");
        if (s_.compare(i_, 2, "<!") == 0) return Skip(">") ? "" : Fail("declaration is not closed");
        Step();
        bool closing = i_ < s_.size() && s_[i_] == '/';
        if (closing) Step();
        std::string name;
        if (std::string e = Name(&name); !e.empty()) return e;
        if (closing) {
            Blanks();
            if (i_ >= s_.size() || s_[i_] != '>') return Fail("'>' expected after </" + name);
            Step();
            // Only the innermost open element may end: with a and then b open, "</a>" fails
            // because b is on top of the stack.
            if (open_.empty() || open_.back() != name) return Fail("</" + name + "> does not close an open element");
            open_.pop_back();
            return {};
        }
        if (open_.empty() && sawRoot_) return Fail("a second root element <" + name + ">");
        while (true) {
            Blanks();
            if (i_ >= s_.size()) return Fail("element <" + name + "> is cut off");
            // A '/' without '>' behind it does not end the tag; it goes on to Name() and fails
            // there as a missing name.
            if (s_[i_] == '>' || s_.compare(i_, 2, "/>") == 0) break;
            std::string attr;
            if (std::string e = Name(&attr); !e.empty()) return e;
            Blanks();
            if (i_ >= s_.size() || s_[i_] != '=') return Fail("'=' expected after attribute " + attr);
            Step();
            Blanks();
            if (i_ >= s_.size() || (s_[i_] != '"' && s_[i_] != '\'')) return Fail("quoted value expected for " + attr);
            char quote = s_[i_];
            Step();
            while (i_ < s_.size() && s_[i_] != quote) {
                if (s_[i_] == '<') return Fail("'<' inside the value of " + attr);
                if (s_[i_] == '&' && !Entity()) return Fail("bad character reference in " + attr);
                Step();
            }
            if (i_ >= s_.size()) return Fail("value of " + attr + " is not closed");
            Step();
        }
        if (!sawRoot_) root_ = name;
        sawRoot_ = true;
        // For "/>" this passes the '/' and the Step() below the '>'. Nothing is pushed, as no end
        // tag will follow.
        if (s_[i_] == '/') {
            Step();
        } else {
            open_.push_back(name);
        }
        Step();
        return {};
    }

    // A copy, because CheckCatalogueFile() constructs the scanner from a temporary string.
    const std::string s_;
    size_t i_ = 0;
    int line_ = 1;
    bool sawRoot_ = false;
    std::string root_;
    std::vector<std::string> open_;
};

}  // namespace

std::string FindXmlError(const std::string& xml) { return Scanner(xml).Run(); }

void CheckCatalogueFile(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) throw FileError(path, errno == EACCES ? "unreadable" : "missing");
    // Opening a folder for reading can succeed on POSIX systems and fail only at the read, so
    // folders are sorted out first.
    if (S_ISDIR(st.st_mode)) throw FileError(path, "is a folder, not a catalogue");
    std::ifstream file(path, std::ios::binary);
    if (!file) throw FileError(path, "unreadable");
    std::ostringstream text;
    text << file.rdbuf();
    if (file.bad()) throw FileError(path, "unreadable");
    Scanner scanner(text.str());
    std::string error = scanner.Run();
    if (!error.empty()) throw FileError(path, "catalogue XML does not parse: " + error);
    if (scanner.Root() != "catalogue") throw FileError(path, "not a catalogue (root element <" + scanner.Root() + ">)");
}

}  // namespace host
