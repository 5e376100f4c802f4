/*
 * Checks the BSTR and VARIANT functions against exact lengths, return codes and reference counts.
 * The string tests call the Sys* functions directly and use platform::BStr where an owner should
 * do the freeing. The variant tests mix raw VARIANT structs, which need VariantInit and an
 * explicit VariantClear if they own something, with platform::Variant, whose scope ends the
 * ownership. Reference counts on a CountingObject show who holds what, and tables of cases drive
 * the comparison, clearing and conversion tests.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/bstr.h"
#include "platform/oleauto.h"
#include "platform/variant.h"
#include "tests/support/com_objects.h"

namespace {

TEST(Bstr, LengthsAndLayout) {
    BSTR s = SysAllocString(u"abc");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(SysStringLen(s), 3u);
    EXPECT_EQ(SysStringByteLen(s), 6u);
    // The length prefix sits in the four bytes before the pointer and leaves out the terminator:
    // three units of two bytes give 6, not 8.
    uint32_t prefix;
    std::memcpy(&prefix, reinterpret_cast<char*>(s) - 4, 4);
    EXPECT_EQ(prefix, 6u);  // byte count just before the text
    EXPECT_EQ(s[3], 0);
    SysFreeString(s);
}

TEST(Bstr, EmbeddedZerosAreKept) {
    const char16_t text[] = {u'a', 0, u'b', 0, u'c'};
    // The count has to be passed, since a scan for the terminator would stop at the first zero and
    // yield length 1.
    BSTR s = SysAllocStringLen(text, 5);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(SysStringLen(s), 5u);
    EXPECT_EQ(s[4], u'c');
    EXPECT_EQ(s[5], 0);
    platform::BStr owner;
    owner.Attach(s);
    platform::BStr copy(owner);
    EXPECT_EQ(copy.Length(), 5u);
    EXPECT_EQ(copy.View(), owner.View());
}

TEST(Bstr, NullReadsAsEmpty) {
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    EXPECT_EQ(SysStringByteLen(nullptr), 0u);
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    SysFreeString(nullptr);
    BSTR empty = SysAllocString(u"");
    // Null and a zero-length string are different pointers but compare as equal, so callers need
    // not tell them apart.
    EXPECT_EQ(VarBstrCmp(nullptr, empty, 0, 0), VARCMP_EQ);
    SysFreeString(empty);
    platform::BStr none;
    EXPECT_TRUE(none.View().empty());
}

TEST(Bstr, ByteLengthKeepsOddCounts) {
    BSTR s = SysAllocStringByteLen("abc", 3);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(SysStringByteLen(s), 3u);
    // Three bytes hold one whole two-byte unit, so the unit count rounds down: 3 / 2 = 1.
    EXPECT_EQ(SysStringLen(s), 1u);
    EXPECT_EQ(std::memcmp(s, "abc", 4), 0);  // followed by a zero byte
    SysFreeString(s);
    BSTR uninit = SysAllocStringLen(nullptr, 4);
    ASSERT_NE(uninit, nullptr);
    EXPECT_EQ(SysStringLen(uninit), 4u);
    SysFreeString(uninit);
}

TEST(Bstr, ReAllocFromItsOwnText) {
    BSTR s = SysAllocString(u"hello world");
    // The source points into the very string being replaced: s + 6 is "world". The old buffer must
    // stay readable until those five units are copied.
    ASSERT_TRUE(SysReAllocStringLen(&s, s + 6, 5));
    EXPECT_EQ(std::u16string(s, SysStringLen(s)), u"world");
    ASSERT_TRUE(SysReAllocString(&s, u"x"));
    EXPECT_EQ(SysStringLen(s), 1u);
    SysFreeString(s);
}

TEST(VarBstrCmp, OrdinalAndCaseFolding) {
    // Without NORM_IGNORECASE units compare by value, so 'A' (0x41) sorts before 'a' (0x61) and
    // '_' (0x5F) after 'A'. A string that is a prefix of the other sorts first.
    struct Case {
        const char16_t* a;
        const char16_t* b;
        ULONG flags;
        HRESULT expected;
    } cases[] = {
        {u"abc", u"abc", 0, VARCMP_EQ},
        {u"abc", u"abd", 0, VARCMP_LT},
        {u"b", u"abc", 0, VARCMP_GT},
        {u"ab", u"abc", 0, VARCMP_LT},
        {u"ABC", u"abc", 0, VARCMP_LT},
        {u"ABC", u"abc", NORM_IGNORECASE, VARCMP_EQ},
        {u"\u00C9t\u00E9", u"\u00E9T\u00C9", NORM_IGNORECASE, VARCMP_EQ},
        {u"_", u"a", NORM_IGNORECASE, VARCMP_LT},  // folds to lower case: '_' (0x5F) < 'a'
        {u"_", u"A", 0, VARCMP_GT},
        {u"", u"a", 0, VARCMP_LT},
    };
    for (const Case& c : cases) {
        platform::BStr a(c.a), b(c.b);
        EXPECT_EQ(VarBstrCmp(a.Get(), b.Get(), LOCALE_USER_DEFAULT, c.flags), c.expected)
            << "case " << (&c - cases);
    }
}

TEST(Variant, ClearReleasesOwnedAndLeavesByref) {
    testutil::CountingObject obj;
    LONG value = 7;
    IDispatch* slot = &obj;
    struct Case {
        VARTYPE vt;
        ULONG refsAfterClear;
    } cases[] = {
        {VT_DISPATCH, 1}, {VT_UNKNOWN, 1}, {VT_BYREF | VT_DISPATCH, 2}, {VT_BYREF | VT_I4, 2}, {VT_I4, 2},
    };
    for (const Case& c : cases) {
        // Starting from 2 lets one release show as 1 without the count reaching zero, and undoes
        // what the previous case did.
        obj.refs = 2;
        VARIANT v;
        VariantInit(&v);
        v.vt = c.vt;
        switch (c.vt) {
            case VT_DISPATCH: v.pdispVal = &obj; break;
            case VT_UNKNOWN: v.punkVal = &obj; break;
            // By reference the variant holds the address of the caller's pointer, so clearing must
            // not release the object behind it.
            case VT_BYREF | VT_DISPATCH: v.ppdispVal = &slot; break;
            case VT_BYREF | VT_I4: v.plVal = &value; break;
            default: v.lVal = 3;
        }
        EXPECT_EQ(VariantClear(&v), S_OK);
        EXPECT_EQ(v.vt, VT_EMPTY);
        EXPECT_EQ(obj.refs, c.refsAfterClear) << "vt " << c.vt;
    }
    EXPECT_EQ(value, 7);
    EXPECT_EQ(slot, &obj);
}

TEST(Variant, ClearFreesText) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString(u"text");  // a leak here shows under the address sanitizer
    EXPECT_EQ(VariantClear(&v), S_OK);
    v.vt = VT_BSTR;
    v.bstrVal = nullptr;
    EXPECT_EQ(VariantClear(&v), S_OK);
    v.vt = 0x7FF;  // no such type: left as it is
    EXPECT_EQ(VariantClear(&v), DISP_E_BADVARTYPE);
    EXPECT_EQ(v.vt, 0x7FF);
}

TEST(Variant, CopyTakesReferencesAndCopiesText) {
    testutil::CountingObject obj;
    platform::Variant a(static_cast<IDispatch*>(&obj));
    EXPECT_EQ(obj.refs, 2u);
    {
        platform::Variant b(a);
        EXPECT_EQ(obj.refs, 3u);
    }
    EXPECT_EQ(obj.refs, 2u);
    const char16_t raw[] = {u'x', 0, u'y'};
    platform::Variant t;
    t.vt = VT_BSTR;
    t.bstrVal = SysAllocStringLen(raw, 3);
    platform::Variant u(t);
    // Shared text would be freed by both t and u at the end of the test, so the pointers have to
    // differ.
    ASSERT_NE(u.bstrVal, t.bstrVal);
    EXPECT_EQ(SysStringLen(u.bstrVal), 3u);
    EXPECT_EQ(u.bstrVal[2], u'y');
}

TEST(Variant, ChangeTypeConversions) {
    // from picks which of i4, r8 and text fills the source. expectI4 serves both VT_I4 and VT_BOOL
    // targets, and a failing case has its expected values ignored.
    struct Case {
        VARTYPE from;
        LONG i4;
        double r8;
        const char16_t* text;
        VARTYPE to;
        HRESULT hr;
        LONG expectI4;
        const char16_t* expectText;
    } cases[] = {
        {VT_I4, 42, 0, nullptr, VT_BSTR, S_OK, 0, u"42"},
        {VT_BSTR, 0, 0, u" -17", VT_I4, S_OK, -17, nullptr},
        {VT_BSTR, 0, 0, u"12abc", VT_I4, DISP_E_TYPEMISMATCH, 0, nullptr},
        {VT_BSTR, 0, 0, u"99999999999", VT_I4, DISP_E_OVERFLOW, 0, nullptr},
        {VT_BSTR, 0, 0, u"0x10", VT_I4, DISP_E_TYPEMISMATCH, 0, nullptr},
        {VT_BSTR, 0, 0, u"inf", VT_I4, DISP_E_TYPEMISMATCH, 0, nullptr},
        {VT_BSTR, 0, 0, u"2.5e1", VT_I4, S_OK, 25, nullptr},
        {VT_R8, 0, 2.5, nullptr, VT_I4, S_OK, 2, nullptr},   // half to even
        {VT_R8, 0, 3.5, nullptr, VT_I4, S_OK, 4, nullptr},
        {VT_R8, 0, -2.5, nullptr, VT_I4, S_OK, -2, nullptr},
        {VT_I4, 300, 0, nullptr, VT_UI1, DISP_E_OVERFLOW, 0, nullptr},
        {VT_I4, 5, 0, nullptr, VT_BOOL, S_OK, VARIANT_TRUE, nullptr},
        {VT_EMPTY, 0, 0, nullptr, VT_I4, S_OK, 0, nullptr},
        {VT_EMPTY, 0, 0, nullptr, VT_BSTR, S_OK, 0, u""},
        {VT_NULL, 0, 0, nullptr, VT_I4, DISP_E_TYPEMISMATCH, 0, nullptr},
    };
    for (const Case& c : cases) {
        platform::Variant src;
        src.vt = c.from;
        if (c.from == VT_I4) src.lVal = c.i4;
        if (c.from == VT_R8) src.dblVal = c.r8;
        if (c.from == VT_BSTR) src.bstrVal = SysAllocString(c.text);
        platform::Variant dst;
        HRESULT hr = VariantChangeType(&dst, &src, 0, c.to);
        SCOPED_TRACE(::testing::Message() << "case " << (&c - cases));
        ASSERT_EQ(hr, c.hr);
        if (FAILED(hr)) continue;
        ASSERT_EQ(dst.vt, c.to);
        if (c.to == VT_BSTR) {
            EXPECT_EQ(std::u16string(dst.bstrVal, SysStringLen(dst.bstrVal)), c.expectText);
        } else if (c.to == VT_I4) {
            EXPECT_EQ(dst.lVal, c.expectI4);
        } else if (c.to == VT_BOOL) {
            // VARIANT_TRUE is -1, so the integer 5 turns into -1 rather than staying 5 or becoming
            // 1.
            EXPECT_EQ(dst.boolVal, c.expectI4);
        }
    }
}

TEST(Variant, ChangeTypeInPlaceAndThroughByref) {
    platform::Variant v(u"123");
    // Source and destination are the same variant, so the text must be parsed before it is freed
    // and the number stored over it.
    ASSERT_EQ(VariantChangeType(&v, &v, 0, VT_I4), S_OK);
    EXPECT_EQ(v.vt, VT_I4);
    EXPECT_EQ(v.lVal, 123);
    LONG target = 9;
    VARIANT ref;
    VariantInit(&ref);
    ref.vt = VT_BYREF | VT_I4;
    ref.plVal = &target;
    platform::Variant out;
    ASSERT_EQ(VariantChangeType(&out, &ref, 0, VT_BSTR), S_OK);
    EXPECT_EQ(std::u16string(out.bstrVal), u"9");
}

TEST(Variant, ChangeTypeBetweenInterfaces) {
    testutil::CountingObject obj;
    platform::Variant unk(static_cast<IUnknown*>(&obj));
    platform::Variant disp;
    ASSERT_EQ(VariantChangeType(&disp, &unk, 0, VT_DISPATCH), S_OK);
    EXPECT_EQ(disp.pdispVal, static_cast<IDispatch*>(&obj));
    // The three references are the object's initial one, the one in unk and the one disp gained
    // from the conversion.
    EXPECT_EQ(obj.refs, 3u);
    platform::Variant text;
    EXPECT_EQ(VariantChangeType(&text, &disp, 0, VT_BSTR), DISP_E_TYPEMISMATCH);
}

}  // namespace
