/*
 * Turns XML text into a tree of XmlNode by recursive descent over a hand-written tokenizer.
 * XmlLoadFile and XmlParseStr end in XmlParse, which skips the prolog, reads the first "<" and
 * hands the root to ParseElement; that and ParseContent then call each other for each nesting
 * level. They pull tokens from XmlNextToken, whose position and state live in the XmlParser, so
 * the calls must follow the order of the text. Tokens point into that text and are copied when
 * they enter the tree. A child joins its parent only once it is complete, so a failure frees the
 * partial elements on the way out.
 */
#include "foundation/xml_parser.h"

#include <algorithm>
#include <cstring>

#include "foundation/file.h"
#include "foundation/memory.h"
#include "foundation/runtime.h"
#include "foundation/unicode.h"

namespace {

constexpr PlatformError kBadArgument = PLAT_ERROR(PLAT_MOD_XML, PLAT_ERR_BAD_ARGUMENT);
constexpr PlatformError kNoMemory = PLAT_ERROR(PLAT_MOD_XML, PLAT_ERR_NO_MEMORY);
// XmlLoadFile's own failures carry this module, while errors from the file layer and from XmlParse
// pass through it unchanged.
constexpr PlatformError kFileBadArgument = PLAT_ERROR(PLAT_MOD_XMLFILE, PLAT_ERR_BAD_ARGUMENT);
constexpr PlatformError kFileNoMemory = PLAT_ERROR(PLAT_MOD_XMLFILE, PLAT_ERR_NO_MEMORY);
// The highest value CodePointToUtf8 can encode. From 0x80000000 on it writes nothing, so without
// this limit such a reference would vanish from the text.
constexpr uint32_t kMaxCodePoint = 0x7FFFFFFF;

// Tokenizer states.
enum : uint16_t {
    kBetween = 0,
    // One more character decides between "<" and "</", so no token is emitted until it has been
    // seen.
    kAfterOpen = 1,
    // White space met in this state is dropped without a token, which keeps the indentation
    // between tags from counting as an element's text.
    kAfterClose = 2,
    kNameStart = 3,
    kInName = 4,
    kAfterQuote = 5,
    kInValue = 6,
    kTextStart = 7,
    kInText = 8,
    kAfterSlash = 9,
};

// Plain comparisons work for every char value, whereas std::isspace is undefined for the negative
// values that bytes above 127 may have.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The value of a digit of a character reference in its base, or -1.
int ReferenceDigit(char c, bool hex) {
    // A letter's value of 10 or more counts only in a hexadecimal reference; a negative result
    // passes through in both bases and ends the digits.
    const int value = CharHexValue(c);
    return hex || value < 10 ? value : -1;
}

// The token borrows its characters: start points into the parsed text and is not terminated, so
// the text must outlive the token. Returning PLAT_OK lets the tokenizer fill in the token and
// leave in one statement.
PlatformError Emit(XmlToken* token, uint16_t kind, const char* start, uint32_t length) {
    token->kind = kind;
    token->start = start;
    token->length = length;
    return PLAT_OK;
}

// A quoted string can stand where the grammar wants a name; only real names are taken, so that a
// parsed tree always writes back as well-formed text.
bool IsName(const XmlToken& token) {
    // The empty string "" has to be refused here, because the loop below would run zero times and
    // accept it.
    if (token.kind != XML_TOKEN_STRING || token.length == 0) return false;
    for (uint32_t i = 0; i < token.length; ++i) {
        if (!XmlIsNameChar(token.start[i])) return false;
    }
    return true;
}

// Decodes a token's text into a new block (the output never grows).
char* DecodeToken(const XmlToken& token, uint32_t* length) {
    // The extra byte holds the terminator. It also makes an empty token ask for one byte, so
    // callers can read null as out of memory. The caller frees the block.
    auto* out = static_cast<char*>(MemAlloc(size_t{token.length} + 1));
    if (out == nullptr) return nullptr;
    XmlDecodeEntities(token.start, token.length, out, length);
    out[*length] = '\0';
    return out;
}

PlatformError ParseElement(XmlParser* parser, XmlNode* node, uint32_t depth);

// The attributes of one start tag in the order read, handed to the element when the tag ends. The
// result is what setting them one by one gives (a name set again moves to its later place, an empty
// value removes the name) without searching the list at every attribute.
class PendingAttrs {
public:
    PendingAttrs() = default;
    // The list has one owner; a copy would free the same attributes a second time in its
    // destructor.
    PendingAttrs(const PendingAttrs&) = delete;
    PendingAttrs& operator=(const PendingAttrs&) = delete;
    ~PendingAttrs() {
        // Runs when a start tag fails halfway. After a successful MoveTo the list is empty and
        // nothing is freed here.
        while (head_ != nullptr) {
            XmlAttr* next = head_->next;
            XmlFreeAttr(head_);
            head_ = next;
        }
    }

    // Appends without looking for duplicates, which MoveTo settles in one go. The attribute gets
    // its own copies of both strings, so the caller may free or reuse its buffers.
    PlatformError Add(const char* name, uint32_t n, const char* value, uint32_t m) {
        XmlAttr* attribute = XmlCreateAttrN(name, n, value, m);
        if (attribute == nullptr) return kNoMemory;
        if (tail_ == nullptr) {
            head_ = attribute;
        } else {
            tail_->next = attribute;
        }
        tail_ = attribute;
        ++count_;
        return PLAT_OK;
    }

    // Gives the attributes to a node that has none yet.
    PlatformError MoveTo(XmlNode* node) {
        if (count_ == 0) return PLAT_OK;
        struct Entry {
            XmlAttr* attribute;
            uint32_t order;
        };
        // One block: the entries to sort by name, then one "superseded or empty" mark per attribute.
        auto* entries = static_cast<Entry*>(MemAlloc(size_t{count_} * (sizeof(Entry) + 1)));
        // Nothing has been moved yet at this point, so the destructor still frees the whole list.
        if (entries == nullptr) return kNoMemory;
        // The marks are single bytes and need no alignment, so they can start right behind the
        // last entry.
        auto* drop = reinterpret_cast<uint8_t*>(entries + count_);
        uint32_t i = 0;
        for (XmlAttr* a = head_; a != nullptr; a = a->next, ++i) entries[i] = {a, i};
        // Equal names become neighbours, with the latest last. For a="1" b="2" a="3" the order is
        // (a,0), (a,2), (b,1).
        std::sort(entries, entries + count_, [](const Entry& x, const Entry& y) {
            int c = std::strcmp(x.attribute->name, y.attribute->name);
            return c != 0 ? c < 0 : x.order < y.order;
        });
        for (i = 0; i < count_; ++i) {
            // Only the last entry of a group of equal names survives. In the example above entry
            // (a,0) is followed by another a, so drop[0] is set and the node ends up with b="2"
            // a="3".
            bool superseded = i + 1 < count_ && std::strcmp(entries[i].attribute->name, entries[i + 1].attribute->name) == 0;
            // Marks are stored by reading order, not sorted order, because the loop below walks
            // the original list. An empty value that comes last removes the name altogether: its
            // earlier entries are superseded and it drops itself.
            drop[entries[i].order] = superseded || entries[i].attribute->value[0] == '\0';
        }
        XmlAttr* kept = nullptr;
        XmlAttr* last = nullptr;
        XmlAttr* a = head_;
        for (i = 0; a != nullptr; ++i) {
            XmlAttr* next = a->next;
            // Cut before relinking, so that the last kept attribute ends the list even when
            // dropped ones followed it.
            a->next = nullptr;
            if (drop[i]) {
                XmlFreeAttr(a);
            } else {
                (last == nullptr ? kept : last->next) = a;
                last = a;
            }
            a = next;
        }
        MemFree(entries);
        // The attributes now belong to the node; clearing the list keeps the destructor from
        // freeing them.
        head_ = tail_ = nullptr;
        count_ = 0;
        node->attributes = kept;
        node->lastAttr = last;
        return PLAT_OK;
    }

private:
    XmlAttr* head_ = nullptr;
    XmlAttr* tail_ = nullptr;
    // Must match the length of the list, since MoveTo sizes its arrays by it.
    uint32_t count_ = 0;
};

// Reads the "=" and the value that follow a name the caller has already checked, and adds the pair
// to the pending list.
PlatformError ParseAttribute(XmlParser* parser, PendingAttrs& attributes, const XmlToken& name) {
    // A token of its own is needed: name refers to the caller's token, and reading into that one
    // would overwrite the name before Add uses it.
    XmlToken token;
    PlatformError error = XmlNextToken(parser, &token);
    if (error != PLAT_OK) return error;
    if (token.kind != XML_TOKEN_EQUALS) return PLAT_ERR_XML_SYNTAX;
    error = XmlNextToken(parser, &token);
    if (error != PLAT_OK) return error;
    if (token.kind != XML_TOKEN_STRING) return PLAT_ERR_XML_SYNTAX;
    uint32_t length = 0;
    char* value = DecodeToken(token, &length);
    if (value == nullptr) return kNoMemory;
    error = attributes.Add(name.start, name.length, value, length);
    MemFree(value);
    return error;
}

// Reads everything from behind the start tag's ">" through the matching end tag, so node must
// already have its name. Text may stand before, between or after the children, but only in one
// run.
PlatformError ParseContent(XmlParser* parser, XmlNode* node, uint32_t depth) {
    bool hasText = false;
    for (;;) {
        XmlToken token;
        PlatformError error = XmlNextToken(parser, &token);
        if (error != PLAT_OK) return error;
        switch (token.kind) {
            case XML_TOKEN_STRING: {
                // White space between elements never forms a run, so any second run is real text.
                if (hasText) return PLAT_ERR_XML_SYNTAX;
                hasText = true;
                uint32_t length = 0;
                char* value = DecodeToken(token, &length);
                if (value == nullptr) return kNoMemory;
                error = XmlSetValueN(node, value, length);
                MemFree(value);
                if (error != PLAT_OK) return error;
                break;
            }
            case XML_TOKEN_OPEN: {
                // The root has depth 0, so the deepest element accepted has depth 255, which makes
                // 256 levels. The limit also bounds the recursion between ParseElement and this
                // function.
                if (depth + 1 >= XML_MAX_DEPTH) return PLAT_ERR_XML_SYNTAX;
                XmlNode* child = XmlAllocNode();
                if (child == nullptr) return kNoMemory;
                error = ParseElement(parser, child, depth + 1);
                if (error != PLAT_OK) {
                    // The child is not linked to its parent yet, so it must be freed here; the
                    // parent is freed by whoever allocated it.
                    XmlFreeNode(child);
                    return error;
                }
                XmlAppendChild(node, child);
                break;
            }
            case XML_TOKEN_END_OPEN: {
                error = XmlNextToken(parser, &token);
                if (error != PLAT_OK) return error;
                // Lengths are compared first, so memcmp stays inside both names. The token is not
                // terminated, which rules out strcmp.
                if (token.kind != XML_TOKEN_STRING || std::strlen(node->name) != token.length ||
                    std::memcmp(node->name, token.start, token.length) != 0) {
                    return PLAT_ERR_XML_SYNTAX;
                }
                error = XmlNextToken(parser, &token);
                if (error != PLAT_OK) return error;
                return token.kind == XML_TOKEN_CLOSE ? PLAT_OK : PLAT_ERR_XML_SYNTAX;
            }
            default: return PLAT_ERR_XML_SYNTAX;
        }
    }
}

// The "<" is already read; depth 0 is the root.
PlatformError ParseElement(XmlParser* parser, XmlNode* node, uint32_t depth) {
    XmlToken token;
    PlatformError error = XmlNextToken(parser, &token);
    if (error != PLAT_OK) return error;
    if (!IsName(token)) return PLAT_ERR_XML_SYNTAX;
    // The name is set before any attribute or content is read, because ParseContent compares the
    // end tag with it.
    error = XmlSetNameN(node, token.start, token.length);
    if (error != PLAT_OK) return error;
    PendingAttrs attributes;
    for (;;) {
        error = XmlNextToken(parser, &token);
        if (error != PLAT_OK) return error;
        switch (token.kind) {
            case XML_TOKEN_STRING:
                if (!IsName(token)) return PLAT_ERR_XML_SYNTAX;
                error = ParseAttribute(parser, attributes, token);
                if (error != PLAT_OK) return error;
                break;
            case XML_TOKEN_CLOSE:
                // The node comes straight from XmlAllocNode and has no attributes, as MoveTo
                // requires.
                error = attributes.MoveTo(node);
                return error != PLAT_OK ? error : ParseContent(parser, node, depth);
            case XML_TOKEN_EMPTY_CLOSE: return attributes.MoveTo(node);
            default: return PLAT_ERR_XML_SYNTAX;
        }
    }
}

}  // namespace

extern "C" {

void XmlParserInit(XmlParser* parser, const char* text, uint32_t length) {
    parser->text = text;
    parser->length = length;
    parser->position = 0;
    parser->state = kBetween;
}

// Moves the position only on success. A prolog must begin with exactly "<?xml", and the first "?"
// after that must be the one that closes it.
PlatformError XmlSkipDeclaration(XmlParser* parser) {
    const char* text = parser->text;
    uint32_t n = parser->length;
    uint32_t i = parser->position;
    while (i < n && IsSpace(text[i])) ++i;
    if (i >= n || text[i] != '<') return PLAT_ERR_XML_SYNTAX;
    if (i + 1 < n && text[i + 1] == '?') {
        // The length test comes first, so that memcmp never reads past the end of a text cut
        // inside "<?xml".
        if (n - i < 5 || std::memcmp(text + i + 2, "xml", 3) != 0) return PLAT_ERR_XML_SYNTAX;
        uint32_t q = i + 5;
        while (q < n && text[q] != '?') ++q;
        // This also covers the case where no "?" was found: q then equals n, and text[q + 1] is
        // not read.
        if (q + 1 >= n || text[q + 1] != '>') return PLAT_ERR_XML_SYNTAX;
        i = q + 2;
    }
    parser->position = i;
    return PLAT_OK;
}

// A state machine that looks at one character per turn and returns as soon as a token is complete.
// Some states pass a character on unread, so the next turn or the next call sees it again. For <a
// b="1"/> the calls give OPEN, "a", "b", EQUALS, "1" and EMPTY_CLOSE.
PlatformError XmlNextToken(XmlParser* parser, XmlToken* token) {
    const char* text = parser->text;
    // A reference, so that each step forward is kept in the parser for the next call.
    uint32_t& pos = parser->position;
    // Every token leaves the state at kBetween or kAfterClose, so the first character of a name,
    // value or run is met in the same call that emits it, and begin can be a local.
    uint32_t begin = pos;
    for (;;) {
        // A token cut by the end of the text is incomplete, whatever the state.
        if (pos >= parser->length) return PLAT_ERR_XML_END;
        char c = text[pos];
        switch (parser->state) {
            case kBetween:
                if (c == '<') {
                    ++pos;
                    parser->state = kAfterOpen;
                } else if (c == '>') {
                    ++pos;
                    parser->state = kAfterClose;
                    return Emit(token, XML_TOKEN_CLOSE, text + pos - 1, 1);
                } else if (c == '=') {
                    ++pos;
                    return Emit(token, XML_TOKEN_EQUALS, text + pos - 1, 1);
                } else if (c == '"') {
                    ++pos;
                    parser->state = kAfterQuote;
                } else if (c == '/') {
                    ++pos;
                    parser->state = kAfterSlash;
                } else if (XmlIsNameChar(c)) {
                    parser->state = kNameStart;
                } else if (IsSpace(c)) {
                    ++pos;
                } else {
                    return PLAT_ERR_XML_BAD_CHAR;
                }
                break;
            case kAfterOpen:
                parser->state = kBetween;
                if (c == '/') {
                    ++pos;
                    return Emit(token, XML_TOKEN_END_OPEN, text + pos - 2, 2);
                }
                return Emit(token, XML_TOKEN_OPEN, text + pos - 1, 1);  // c is read again
            case kAfterClose:
                if (IsSpace(c)) {
                    ++pos;
                } else {
                    // The character is not consumed: "<" is handled by kBetween, anything else
                    // becomes the first character of a text run.
                    parser->state = c == '<' ? kBetween : kTextStart;
                }
                break;
            case kNameStart:
                if (!XmlIsNameChar(c)) return PLAT_ERR_XML_BAD_CHAR;
                begin = pos++;
                parser->state = kInName;
                break;
            case kInName:
                if (XmlIsNameChar(c)) {
                    ++pos;
                } else {
                    // The character that ends a name stays unread, since it may be a token of its
                    // own, like the "=" in b="1".
                    parser->state = kBetween;
                    return Emit(token, XML_TOKEN_STRING, text + begin, pos - begin);
                }
                break;
            // A state of its own for the first character after the quote, so that "" gives a
            // string of length 0 whose start is still a valid pointer.
            case kAfterQuote:
                if (c == '"') {
                    ++pos;
                    parser->state = kBetween;
                    return Emit(token, XML_TOKEN_STRING, text + pos - 1, 0);
                }
                begin = pos++;
                parser->state = kInValue;
                break;
            case kInValue:
                if (c == '"') {
                    ++pos;
                    parser->state = kBetween;
                    // The closing quote is already consumed and must not be counted. With the
                    // opening quote of "ab" at 0, begin is 1 and pos is 4, which gives length 2.
                    return Emit(token, XML_TOKEN_STRING, text + begin, pos - 1 - begin);
                }
                ++pos;
                break;
            case kTextStart:
                begin = pos++;
                parser->state = kInText;
                break;
            case kInText:
                if (c == '<') {
                    parser->state = kBetween;  // the "<" is read again
                    // White space at the end of the run is kept; only that before its first
                    // character was skipped.
                    return Emit(token, XML_TOKEN_STRING, text + begin, pos - begin);
                }
                ++pos;
                break;
            case kAfterSlash:
                if (c == '>') {
                    ++pos;
                    // After "/>" the tokenizer goes on as after ">": leading white space is skipped
                    // and text that follows is the parent's text run.
                    parser->state = kAfterClose;
                    return Emit(token, XML_TOKEN_EMPTY_CLOSE, text + pos - 2, 2);
                }
                parser->state = kBetween;  // c is read again
                return Emit(token, XML_TOKEN_SLASH, text + pos - 1, 1);
            default: return PLAT_ERR_XML_SYNTAX;
        }
    }
}

// Works in a single pass and never looks at its own output, so "&amp;lt;" becomes "&lt;" and not
// "<". Anything that is no complete, known reference is copied as it stands, starting with its
// "&". The output is not terminated.
void XmlDecodeEntities(const char* text, uint32_t n, char* out, uint32_t* outLength) {
    static constexpr struct {
        const char* entity;
        uint32_t length;
        char character;
    } kEntities[] = {{"&lt;", 4, '<'}, {"&gt;", 4, '>'}, {"&amp;", 5, '&'}, {"&apos;", 6, '\''}, {"&quot;", 6, '"'}};
    uint32_t o = 0;
    uint32_t i = 0;
    while (i < n) {
        if (text[i] != '&') {
            out[o++] = text[i++];
            continue;
        }
        bool replaced = false;
        for (const auto& e : kEntities) {
            // i is below n here, so the subtraction cannot wrap, and the test keeps memcmp inside
            // the text.
            if (n - i >= e.length && std::memcmp(text + i, e.entity, e.length) == 0) {
                out[o++] = e.character;
                i += e.length;
                replaced = true;
                break;
            }
        }
        if (!replaced && n - i >= 2 && text[i + 1] == '#') {
            uint32_t j = i + 2;
            // Only a lower-case x announces hexadecimal digits.
            bool hex = j < n && text[j] == 'x';
            if (hex) ++j;
            uint32_t digits = j;
            uint64_t value = 0;
            for (int digit; j < n && (digit = ReferenceDigit(text[j], hex)) >= 0; ++j) {
                value = value * (hex ? 16 : 10) + static_cast<uint32_t>(digit);
                if (value > kMaxCodePoint) value = uint64_t{kMaxCodePoint} + 1;  // saturate: not a reference
            }
            // Needs at least one digit and the closing ";". For "&#x41;" the digits give 4 * 16 +
            // 1 = 65, so six bytes of text become the single byte "A".
            if (j > digits && j < n && text[j] == ';' && value <= kMaxCodePoint) {
                // A reference is never shorter than the UTF-8 bytes of its code point.
                o += static_cast<uint32_t>(CodePointToUtf8(static_cast<uint32_t>(value), out + o));
                i = j + 1;
                replaced = true;
            }
        }
        if (!replaced) out[o++] = text[i++];
    }
    *outLength = o;
}

// The text needs no terminator, since the tokenizer goes by length alone. On success the caller
// owns the tree.
PlatformError XmlParse(const char* text, uint32_t length, XmlNode** root) {
    if (root != nullptr) *root = nullptr;
    if (text == nullptr || length == 0 || root == nullptr) return kBadArgument;
    XmlNode* node = XmlAllocNode();
    if (node == nullptr) return kNoMemory;
    XmlParser parser;
    XmlParserInit(&parser, text, length);
    PlatformError error = XmlSkipDeclaration(&parser);
    XmlToken token;
    if (error == PLAT_OK) error = XmlNextToken(&parser, &token);
    // The tokenizer starts between tokens, so stray text after the prolog shows up as a string and
    // is refused here.
    if (error == PLAT_OK && token.kind != XML_TOKEN_OPEN) error = PLAT_ERR_XML_SYNTAX;
    if (error == PLAT_OK) error = ParseElement(&parser, node, 0);
    if (error != PLAT_OK) {
        XmlFreeNode(node);
        return error;
    }
    *root = node;
    return PLAT_OK;
}

PlatformError XmlParseStr(const char* text, XmlNode** root) {
    if (root != nullptr) *root = nullptr;
    if (text == nullptr) return kBadArgument;
    size_t length = std::strlen(text);
    // Refused rather than cut, because the cast below would drop the upper bits of the length.
    if (length > UINT32_MAX) return kBadArgument;
    return XmlParse(text, static_cast<uint32_t>(length), root);
}

// An empty file is no special case: XmlParse gets length 0 and answers with a bad argument.
PlatformError XmlLoadFile(XmlNode** root, const char* path) {
    if (root != nullptr) *root = nullptr;
    if (root == nullptr || path == nullptr) return kFileBadArgument;
    int fd = FsOpen(path, FS_READ);
    if (fd < 0) return FsGetLastError();
    int64_t size = FsLength(fd);
    if (size < 0) {
        // Fetched before FsClose, so that the error reported is the one of the failed call.
        PlatformError error = FsGetLastError();
        FsClose(fd);
        return error;
    }
    // The bound keeps the size plus terminator within 32 bits, and the later cast of done exact. A
    // larger file is reported as out of memory.
    char* text = size < UINT32_MAX ? static_cast<char*>(MemAlloc(static_cast<size_t>(size) + 1)) : nullptr;
    if (text == nullptr) {
        FsClose(fd);
        return kFileNoMemory;
    }
    std::memset(text, 0, static_cast<size_t>(size) + 1);
    int64_t done = 0;
    // A read may return fewer bytes than asked for, so it is repeated until the length measured at
    // the start is reached.
    while (done < size) {
        int64_t got = FsRead(fd, text + done, static_cast<size_t>(size - done));
        if (got < 0) {
            PlatformError error = FsGetLastError();
            FsClose(fd);
            MemFree(text);
            return error;
        }
        if (got == 0) break;  // the file shrank: parse what was there
        done += got;
    }
    FsClose(fd);
    PlatformError error = XmlParse(text, static_cast<uint32_t>(done), root);
    // The tree holds copies of its strings, so the text can go whether or not the parse succeeded.
    MemFree(text);
    return error;
}

}  // extern "C"
