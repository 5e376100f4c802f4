/*
 * Checks the conversion between GUIDs and their braced text in both directions, using one sample
 * value. Malformed text has to fail without changing the output.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/com.h"

namespace {

constexpr GUID kSample = MakeGuid(0x22C86DDD, 0x3456, 0x48F9, 0xB1, 0xB0, 0xE1, 0x4B, 0x79, 0x7F, 0xCC, 0xA0);

TEST(GuidText, RoundTripInUpperCaseWithBraces) {
    // 32 digits, 4 hyphens, 2 braces and the terminator make 39, the count StringFromGUID2 also
    // returns.
    OLECHAR text[39];
    ASSERT_EQ(StringFromGUID2(kSample, text, 39), 39);
    EXPECT_EQ(std::u16string(text), u"{22C86DDD-3456-48F9-B1B0-E14B797FCCA0}");
    GUID back{};
    ASSERT_EQ(CLSIDFromString(text, &back), S_OK);
    EXPECT_TRUE(IsEqualGUID(back, kSample));
    LPOLESTR alloc = nullptr;
    ASSERT_EQ(StringFromCLSID(kSample, &alloc), S_OK);
    EXPECT_EQ(std::u16string(alloc), std::u16string(text));
    CoTaskMemFree(alloc);
}

TEST(GuidText, BufferTooSmall) {
    // Fits the visible characters but not the terminator, so the result is 0.
    OLECHAR text[38];
    EXPECT_EQ(StringFromGUID2(kSample, text, 38), 0);
}

TEST(GuidText, LowerCaseHexIsRead) {
    GUID g{};
    ASSERT_EQ(CLSIDFromString(u"{22c86ddd-3456-48f9-b1b0-e14b797fcca0}", &g), S_OK);
    EXPECT_TRUE(IsEqualGUID(g, kSample));
}

TEST(GuidText, MalformedTextIsRefused) {
    const char16_t* bad[] = {
        u"",
        u"22C86DDD-3456-48F9-B1B0-E14B797FCCA0",     // no braces
        u"{22C86DDD-3456-48F9-B1B0-E14B797FCCA0",    // cut short
        u"{22C86DDD-3456-48F9-B1B0-E14B797FCCA0}x",  // trailing text
        u"{22C86DDD-3456-48F9-B1B0_E14B797FCCA0}",   // wrong separator
        u"{22C86DDG-3456-48F9-B1B0-E14B797FCCA0}",   // not hex
        u"{22C86DDD-3456-48F9-B1B0-E14B797FCCA}",    // one digit short
        u"{22C86DDD-3456-48F9-B1B0-E14B797FCCA00}",
    };
    for (const char16_t* text : bad) {
        // Starts from a known value so that a partial write by a failing parse would show.
        GUID g = kSample;
        EXPECT_EQ(CLSIDFromString(text, &g), CO_E_CLASSSTRING) << "case " << (&text - bad);
        EXPECT_TRUE(IsEqualGUID(g, kSample));  // untouched
    }
    GUID g{};
    // The interface variant reports bad text with a different code from CLSIDFromString.
    EXPECT_EQ(IIDFromString(u"{nope}", &g), E_INVALIDARG);
}

}  // namespace
