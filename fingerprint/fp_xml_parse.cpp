// Event-driven parser of the fingerprint XML library and the tree builder over it.
#include <cstring>
#include <new>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "fingerprint/fp_xml.h"
#include "fingerprint/fp_xml_pool.h"
#include "foundation/runtime.h"

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsNameStart(char c) { return IsLetter(c) || c == '_' || c == ':'; }
bool IsNameChar(char c) { return IsNameStart(c) || IsDigit(c) || c == '-' || c == '.'; }

enum TokenKind { T_LT, T_GT, T_LT_SLASH, T_EQ, T_SLASH, T_SLASH_GT, T_NAME, T_VALUE, T_TEXT };

struct Token {
    TokenKind kind;
    const char* start;
    size_t len;
};

struct Parser {
    const char* p;
    const char* end;

    // A token inside a tag.
    int32_t TagToken(Token* t) {
        while (p < end && IsSpace(*p)) ++p;
        if (p >= end) return FPXML_UNEXPECTED_END;
        char c = *p;
        t->start = p;
        t->len = 1;
        switch (c) {
            case '<':
                ++p;
                if (p < end && *p == '/') {
                    ++p;
                    t->kind = T_LT_SLASH;
                    t->len = 2;
                } else {
                    t->kind = T_LT;
                }
                return FPXML_OK;
            case '>': ++p; t->kind = T_GT; return FPXML_OK;
            case '=': ++p; t->kind = T_EQ; return FPXML_OK;
            case '/':
                ++p;
                if (p < end && *p == '>') {
                    ++p;
                    t->kind = T_SLASH_GT;
                    t->len = 2;
                } else {
                    t->kind = T_SLASH;
                }
                return FPXML_OK;
            case '"':
            case '\'': {
                const char* q = static_cast<const char*>(std::memchr(p + 1, c, static_cast<size_t>(end - p - 1)));
                if (!q) return FPXML_UNEXPECTED_END;
                t->kind = T_VALUE;
                t->start = p + 1;
                t->len = static_cast<size_t>(q - p - 1);
                p = q + 1;
                return FPXML_OK;
            }
            default:
                if (!IsNameStart(c)) return FPXML_BAD_CHARACTER;
                while (p < end && IsNameChar(*p)) ++p;
                if (p >= end) return FPXML_UNEXPECTED_END;
                t->kind = T_NAME;
                t->len = static_cast<size_t>(p - t->start);
                return FPXML_OK;
        }
    }

    // A token of element content: a text run or the start of a tag.
    int32_t ContentToken(Token* t) {
        while (p < end && IsSpace(*p)) ++p;
        if (p >= end) return FPXML_UNEXPECTED_END;
        if (*p == '<') return TagToken(t);
        const char* q = static_cast<const char*>(std::memchr(p, '<', static_cast<size_t>(end - p)));
        if (!q) return FPXML_UNEXPECTED_END;
        t->kind = T_TEXT;
        t->start = p;
        t->len = static_cast<size_t>(q - p);
        p = q;
        return FPXML_OK;
    }

    int32_t Prolog() {
        while (p < end && IsSpace(*p)) ++p;
        if (end - p >= 3 && static_cast<unsigned char>(p[0]) == 0xEF && static_cast<unsigned char>(p[1]) == 0xBB &&
            static_cast<unsigned char>(p[2]) == 0xBF)
            p += 3;
        if (p >= end) return FPXML_UNEXPECTED_END;
        if (*p != '<') return FPXML_SYNTAX;
        if (end - p >= 2 && p[1] == '?') {
            if (end - p < 5 || std::memcmp(p + 2, "xml", 3) != 0) return FPXML_SYNTAX;
            const char* q = static_cast<const char*>(std::memchr(p + 5, '?', static_cast<size_t>(end - p - 5)));
            if (!q || q + 1 >= end || q[1] != '>') return FPXML_SYNTAX;
            p = q + 2;
            while (p < end && IsSpace(*p)) ++p;
            if (p >= end) return FPXML_UNEXPECTED_END;
            if (*p != '<') return FPXML_SYNTAX;
        }
        return FPXML_OK;
    }
};

// A stack that holds a usual document's depth in place and spills deeper ones to the heap.
template <typename T>
struct SmallStack {
    T inline_[32];
    std::vector<T> spill;
    size_t size = 0;

    void Push(const T& v) {  // may throw std::bad_alloc
        if (size < 32)
            inline_[size] = v;
        else
            spill.push_back(v);
        ++size;
    }
    void Pop() {
        --size;
        if (size >= 32) spill.pop_back();
    }
    T& Back() { return size <= 32 ? inline_[size - 1] : spill.back(); }
    bool Empty() const { return size == 0; }
};

#define FPXML_TRY(expr)                   \
    do {                                  \
        int32_t r_ = (expr);              \
        if (r_ != FPXML_OK) return r_;    \
    } while (0)

}  // namespace

int32_t FpXmlParseWithHandler(const char* text, size_t length, FpXmlHandler handler, void* context) {
    if (!text || !handler) return FPXML_BAD_ARGUMENT;
    Parser ps{text, text + length};
    FPXML_TRY(ps.Prolog());
    SmallStack<Token> open;  // names of the elements entered and not yet closed
    Token t;
    FPXML_TRY(ps.TagToken(&t));
    if (t.kind != T_LT) return FPXML_SYNTAX;
    for (;;) {
        // After "<": a start tag.
        Token name;
        FPXML_TRY(ps.TagToken(&name));
        if (name.kind != T_NAME) return FPXML_SYNTAX;
        FPXML_TRY(handler(context, FPXML_EVENT_START, name.start, name.len, nullptr, 0));
        try {
            open.Push(name);
        } catch (const std::bad_alloc&) {
            return FPXML_NO_MEMORY;
        }
        bool empty_element = false;
        for (;;) {
            FPXML_TRY(ps.TagToken(&t));
            if (t.kind == T_GT) break;
            if (t.kind == T_SLASH_GT) {
                empty_element = true;
                break;
            }
            if (t.kind != T_NAME) return FPXML_SYNTAX;
            Token eq, value;
            FPXML_TRY(ps.TagToken(&eq));
            if (eq.kind != T_EQ) return FPXML_SYNTAX;
            FPXML_TRY(ps.TagToken(&value));
            if (value.kind != T_VALUE) return FPXML_SYNTAX;
            FPXML_TRY(handler(context, FPXML_EVENT_ATTRIBUTE, t.start, t.len, value.start, value.len));
        }
        if (empty_element) {
            FPXML_TRY(handler(context, FPXML_EVENT_END, name.start, name.len, nullptr, 0));
            open.Pop();
            if (open.Empty()) return FPXML_OK;
        }
        // Content until a child starts or this element ends.
        bool child = false;
        while (!child) {
            FPXML_TRY(ps.ContentToken(&t));
            if (t.kind == T_TEXT) {
                FPXML_TRY(handler(context, FPXML_EVENT_TEXT, nullptr, 0, t.start, t.len));
            } else if (t.kind == T_LT) {
                child = true;
            } else if (t.kind == T_LT_SLASH) {
                Token end_name, gt;
                FPXML_TRY(ps.TagToken(&end_name));
                const Token& current = open.Back();
                if (end_name.kind != T_NAME || end_name.len != current.len ||
                    std::memcmp(end_name.start, current.start, current.len) != 0)
                    return FPXML_SYNTAX;
                FPXML_TRY(ps.TagToken(&gt));
                if (gt.kind != T_GT) return FPXML_SYNTAX;
                FPXML_TRY(handler(context, FPXML_EVENT_END, end_name.start, end_name.len, nullptr, 0));
                open.Pop();
                if (open.Empty()) return FPXML_OK;
            } else {
                return FPXML_SYNTAX;
            }
        }
    }
}

int32_t FpXmlParseStrWithHandler(const char* text, FpXmlHandler handler, void* context) {
    return FpXmlParseWithHandler(text, text ? std::strlen(text) : 0, handler, context);
}

namespace {

void PutUtf8(std::string& out, uint32_t v) {
    if (v < 0x80) {
        out += static_cast<char>(v);
        return;
    }
    int n = v < 0x800 ? 2 : v < 0x10000 ? 3 : v < 0x200000 ? 4 : v < 0x4000000 ? 5 : 6;
    static const unsigned char lead[7] = {0, 0, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC};
    char buf[6];
    for (int i = n - 1; i > 0; --i) {
        buf[i] = static_cast<char>(0x80 | (v & 0x3F));
        v >>= 6;
    }
    buf[0] = static_cast<char>(lead[n] | v);
    out.append(buf, n);
}

struct BuildState {
    FpXmlElement* root = nullptr;
    SmallStack<FpXmlElement*> stack;
    FpXmlElement* appended = nullptr;  // took attributes without a look for repeats
    uint32_t appended_count = 0;
};

// A decoded copy in the pool: the text itself when it holds no reference.
char* PooledText(const char* text, size_t len) {
    if (!std::memchr(text, '&', len)) return FpXmlPoolDup(text, len);
    std::string v = FpXmlUnescape(text, len);
    return FpXmlPoolDup(v.data(), v.size());
}

// Each name keeps its last value, at the place of its last occurrence, as if every attribute had
// replaced an earlier one of its name; done once per start tag so that many attributes stay linear.
void DropRepeatedAttributes(FpXmlElement* e, uint32_t count) {
    if (count < 2) return;
    auto same = [](const FpXmlAttr* a, const FpXmlAttr* b) { return std::strcmp(a->name, b->name) == 0; };
    FpXmlAttr* dropped = nullptr;  // freed only after the look-ups, whose keys may be their names
    auto keep = [&](auto later_has) {
        FpXmlAttr** link = &e->attributes;
        e->last_attribute = nullptr;
        while (FpXmlAttr* a = *link) {
            if (later_has(a)) {
                *link = a->next;
                a->next = dropped;
                dropped = a;
            } else {
                e->last_attribute = a;
                link = &a->next;
            }
        }
    };
    auto free_dropped = [&] {
        while (FpXmlAttr* a = dropped) {
            dropped = a->next;
            FpXmlPoolFree(a->name);
            FpXmlPoolFree(a->value);
            FpXmlPoolFree(a);
        }
    };
    if (count <= 16) {
        keep([&](const FpXmlAttr* a) {
            for (const FpXmlAttr* b = a->next; b; b = b->next)
                if (same(a, b)) return true;
            return false;
        });
        free_dropped();
        return;
    }
    std::unordered_map<std::string_view, const FpXmlAttr*> last;  // may throw std::bad_alloc
    last.reserve(count);
    for (const FpXmlAttr* a = e->attributes; a; a = a->next) last[a->name] = a;
    keep([&](const FpXmlAttr* a) { return last.find(a->name)->second != a; });
    free_dropped();
}

void FinishAttributes(BuildState* st) {
    if (!st->appended) return;
    DropRepeatedAttributes(st->appended, st->appended_count);
    st->appended = nullptr;
    st->appended_count = 0;
}

}  // namespace

std::string FpXmlUnescape(const char* s, size_t n) {
    std::string out;
    out.reserve(n);
    static const struct {
        const char* name;
        char c;
    } named[] = {{"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&apos;", '\''}, {"&quot;", '"'}};
    for (size_t i = 0; i < n;) {
        if (s[i] != '&') {
            out += s[i++];
            continue;
        }
        bool done = false;
        for (const auto& e : named) {
            size_t len = std::strlen(e.name);
            if (n - i >= len && std::memcmp(s + i, e.name, len) == 0) {
                out += e.c;
                i += len;
                done = true;
                break;
            }
        }
        if (done) continue;
        if (n - i >= 3 && s[i + 1] == '#') {
            size_t j = i + 2;
            bool hex = s[j] == 'x';
            if (hex) ++j;
            uint32_t v = 0;
            size_t digits = 0;
            for (; j < n; ++j, ++digits) {
                int d = hex ? CharHexValue(s[j]) : (IsDigit(s[j]) ? s[j] - '0' : -1);
                if (d < 0) break;
                v = v * (hex ? 16u : 10u) + static_cast<uint32_t>(d);  // wraps at 32 bits
            }
            if (digits > 0 && j < n && s[j] == ';') {
                if (v <= 0x7FFFFFFFu) PutUtf8(out, v);
                i = j + 1;
                continue;
            }
        }
        out += s[i++];  // an "&" that starts no reference stays
    }
    return out;
}

int32_t FpXmlBuildHandler(void* context, FpXmlEvent event, const char* name, size_t name_len, const char* text,
                          size_t text_len) {
    auto* st = static_cast<BuildState*>(context);
    try {
        if (event != FPXML_EVENT_ATTRIBUTE) FinishAttributes(st);
        switch (event) {
            case FPXML_EVENT_START: {
                FpXmlElement* e = FpXmlCreateElement(name, name_len, nullptr, 0);
                if (!e) return FPXML_NO_MEMORY;
                if (st->stack.Empty()) {
                    if (st->root) {
                        FpXmlFreeTree(e);
                        return FPXML_SYNTAX;
                    }
                    st->root = e;
                } else if (int32_t r = FpXmlAppendChild(st->stack.Back(), e)) {
                    FpXmlFreeTree(e);
                    return r;
                }
                st->stack.Push(e);
                return FPXML_OK;
            }
            case FPXML_EVENT_ATTRIBUTE: {
                if (name_len == 0) return FPXML_BAD_ARGUMENT;
                char* v = PooledText(text, text_len);
                if (!v) return FPXML_NO_MEMORY;
                FpXmlElement* e = st->stack.Back();
                if (int32_t r = FpXmlAppendAttributeOwned(e, name, name_len, v)) return r;
                st->appended = e;
                ++st->appended_count;
                return FPXML_OK;
            }
            case FPXML_EVENT_TEXT: {
                char* v = PooledText(text, text_len);
                if (!v) return FPXML_NO_MEMORY;
                FpXmlElement* e = st->stack.Back();
                // An empty text leaves no value, as setting one does.
                if (!*v) {
                    FpXmlPoolFree(v);
                    v = nullptr;
                }
                FpXmlPoolFree(e->value);
                e->value = v;
                return FPXML_OK;
            }
            case FPXML_EVENT_END:
                st->stack.Pop();
                return FPXML_OK;
        }
    } catch (const std::bad_alloc&) {
        return FPXML_NO_MEMORY;
    }
    return FPXML_BAD_ARGUMENT;
}

int32_t FpXmlParse(const char* text, size_t length, FpXmlElement** root) {
    if (!root) return FPXML_BAD_ARGUMENT;
    *root = nullptr;
    BuildState st;
    int32_t r = FpXmlParseWithHandler(text, length, FpXmlBuildHandler, &st);
    if (r != FPXML_OK) {
        FpXmlFreeTree(st.root);
        return r;
    }
    *root = st.root;
    return FPXML_OK;
}

int32_t FpXmlParseStr(const char* text, FpXmlElement** root) {
    return FpXmlParse(text, text ? std::strlen(text) : 0, root);
}
