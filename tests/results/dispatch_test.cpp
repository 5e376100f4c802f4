// Late binding of the record and the list: names to dispids, calls through Invoke, and the dispatch errors.
#include <gtest/gtest.h>

#include <string>

#include "foundation/memory.h"
#include "platform/typeinfo.h"
#include "results/fileinfolist.h"

namespace {

// Drives a file info record and a result list purely through IDispatch, as a scripting client
// would. Names are first resolved to dispids, and the same numbers are then passed to Invoke for
// puts, gets and method calls. The remaining tests cover the errors Invoke reports and the type
// information behind the names. Every test starts with a fresh record and an empty list, both
// owned by the fixture.
class DispatchTest : public ::testing::Test {
protected:
    // Runs once, ahead of the first SetUp and so before any record or list is created.
    static void SetUpTestSuite() { MemInit(nullptr, nullptr); }
    void SetUp() override {
        ASSERT_EQ(S_OK, CPoltFileInfo::Create(&info_));
        ASSERT_EQ(S_OK, CPoltFileInfoList::Create(&list_));
    }
    void TearDown() override {
        // Drops only the references from Create; a test must release what Invoke hands it.
        info_->Release();
        list_->Release();
    }
    static DISPID IdOf(IDispatch* d, const char16_t* name) {
        LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
        // An arbitrary start value, so a lookup that writes nothing shows up as a mismatch.
        DISPID id = 12345;
        d->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
        return id;
    }
    // Reached by base-class conversion, since the record's QueryInterface does not answer
    // IDispatch.
    IDispatch* InfoDispatch() { return static_cast<IPoltFileInfo*>(info_); }
    IDispatch* ListDispatch() { return static_cast<IPoltFileInfoList*>(list_); }

    CPoltFileInfo* info_ = nullptr;
    CPoltFileInfoList* list_ = nullptr;
};

TEST_F(DispatchTest, NamesMapToTheirDispids) {
    // The flag picks the object because dispids are per interface: 1 is Filename on the record but
    // GetFileInfo on the list. Lookup ignores case, as the second entry shows.
    struct Case {
        bool list;
        const char16_t* name;
        DISPID id;
    } cases[] = {
        {false, u"Filename", 1},          {false, u"filename", 1},        {false, u"Fingerprint", 2},
        {false, u"TrackNum", 3},          {false, u"TrackCount", 4},      {false, u"Tag", 5},
        {false, u"Disc", 6},              {false, u"FonolixMatchCode", 7}, {false, u"GetExtData", 10},
        {false, u"PutExtDataSerialized", 14}, {false, u"MatchType", 100}, {false, u"RetrieveData", 101},
        {true, u"GetFileInfo", 1},        {true, u"AddFileInfo", 2},      {true, u"Count", 3},
        {true, u"AddFileInfoFields", 4},  {true, u"GetFileInfoFields", 5}, {true, u"GetListMatchCode", 6},
        {true, u"SetListMatchCode", 7},   {true, u"RemoveFileInfo", 8},   {true, u"RemoveFile", 9},
        {true, u"RetrieveData", 100},
    };
    for (const Case& c : cases) {
        IDispatch* d = c.list ? ListDispatch() : InfoDispatch();
        EXPECT_EQ(c.id, IdOf(d, c.name)) << std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name));
    }
    LPOLESTR unknown[] = {const_cast<LPOLESTR>(u"NoSuchMember")};
    DISPID id = 0;
    EXPECT_EQ(DISP_E_UNKNOWNNAME, InfoDispatch()->GetIDsOfNames(IID_NULL, unknown, 1, 0, &id));
    EXPECT_EQ(DISPID_UNKNOWN, id);
    // The first parameter is reserved and must be IID_NULL. The name is unknown here too, so the
    // different error shows that the interface id is checked before the name.
    IID other = IID_IPoltFileInfo;
    EXPECT_EQ(DISP_E_UNKNOWNINTERFACE, InfoDispatch()->GetIDsOfNames(other, unknown, 1, 0, &id));
}

TEST_F(DispatchTest, PropertiesAndMethodsThroughInvoke) {
    // Filename = "x.mp3", then read it back.
    VARIANT arg;
    VariantInit(&arg);
    arg.vt = VT_BSTR;
    arg.bstrVal = SysAllocString(u"x.mp3");
    // A property put passes its new value as an argument named DISPID_PROPERTYPUT. `put` points at
    // `arg`, so later changes to `arg` are picked up without rebuilding it.
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS put = {&arg, &named, 1, 1};
    ASSERT_EQ(S_OK, InfoDispatch()->Invoke(1, IID_NULL, 0, DISPATCH_PROPERTYPUT, &put, nullptr, nullptr, nullptr));
    // The record has its own copy of the text, as the read below confirms.
    VariantClear(&arg);
    VARIANT result;
    VariantInit(&result);
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    ASSERT_EQ(S_OK, InfoDispatch()->Invoke(1, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr));
    ASSERT_EQ(VT_BSTR, result.vt);
    EXPECT_EQ(std::u16string(u"x.mp3"), result.bstrVal);
    VariantClear(&result);

    // A numeric text converts to the declared LONG.
    arg.vt = VT_BSTR;
    arg.bstrVal = SysAllocString(u"7");
    ASSERT_EQ(S_OK, InfoDispatch()->Invoke(3, IID_NULL, 0, DISPATCH_PROPERTYPUT, &put, nullptr, nullptr, nullptr));
    VariantClear(&arg);
    LONG track = 0;
    info_->get_TrackNum(&track);
    EXPECT_EQ(7, track);

    // list.AddFileInfo(record), list.Count, list.GetFileInfo(1)
    arg.vt = VT_DISPATCH;
    // A borrowed pointer with no AddRef, so `arg` is overwritten later and not cleared;
    // VariantClear would release a reference the test does not own.
    arg.pdispVal = InfoDispatch();
    DISPPARAMS call = {&arg, nullptr, 1, 0};
    ASSERT_EQ(S_OK, ListDispatch()->Invoke(2, IID_NULL, 0, DISPATCH_METHOD, &call, nullptr, nullptr, nullptr));
    ASSERT_EQ(S_OK, ListDispatch()->Invoke(3, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr));
    EXPECT_EQ(VT_I4, result.vt);
    EXPECT_EQ(1, result.lVal);
    arg.vt = VT_I4;
    arg.lVal = 1;
    ASSERT_EQ(S_OK, ListDispatch()->Invoke(1, IID_NULL, 0, DISPATCH_METHOD, &call, &result, nullptr, nullptr));
    ASSERT_EQ(VT_DISPATCH, result.vt);
    EXPECT_EQ(info_, AsOwnFileInfo(result.pdispVal));
    // Releases the reference that GetFileInfo returned in the result.
    VariantClear(&result);

    // GetListMatchCode writes through its by-reference argument.
    list_->SetListMatchCode(6);
    LONG code = 0;
    // The variant carries only the address of `code`, so there is nothing to clear. The 6 given to
    // Invoke is the dispid, while the 6 read back is the stored match code.
    arg.vt = VT_BYREF | VT_I4;
    arg.plVal = &code;
    ASSERT_EQ(S_OK, ListDispatch()->Invoke(6, IID_NULL, 0, DISPATCH_METHOD, &call, nullptr, nullptr, nullptr));
    EXPECT_EQ(6, code);
}

TEST_F(DispatchTest, DispatchErrors) {
    VARIANT arg;
    VariantInit(&arg);
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    VARIANT result;
    VariantInit(&result);
    struct Case {
        const char* name;
        DISPID id;
        WORD flags;
        UINT args;
        HRESULT expected;
    } cases[] = {
        {"unknown dispid", 55, DISPATCH_METHOD, 0, DISP_E_MEMBERNOTFOUND},
        {"a property called as a put with no value", 3, DISPATCH_PROPERTYPUT, 0, DISP_E_BADPARAMCOUNT},
        {"a method without its argument", 101, DISPATCH_METHOD, 0, DISP_E_BADPARAMCOUNT},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, InfoDispatch()->Invoke(c.id, IID_NULL, 0, c.flags, &none, &result, nullptr, nullptr))
            << c.name;
    }
    // A value that does not convert to the declared type names its argument.
    arg.vt = VT_BSTR;
    arg.bstrVal = SysAllocString(u"not a number");
    DISPPARAMS call = {&arg, nullptr, 1, 0};
    // Starts at 99 so that the expected index 0 must have been written by the call.
    UINT argErr = 99;
    EXPECT_EQ(DISP_E_TYPEMISMATCH,
              ListDispatch()->Invoke(1, IID_NULL, 0, DISPATCH_METHOD, &call, &result, nullptr, &argErr));
    EXPECT_EQ(0u, argErr);
    VariantClear(&arg);
    // A member's own failure comes back as an exception with its code.
    arg.vt = VT_I4;
    // The list is empty, so index 5 makes GetFileInfo fail. Invoke itself returns
    // DISP_E_EXCEPTION, and the member's own code travels in scode.
    arg.lVal = 5;
    EXCEPINFO excep = {};
    EXPECT_EQ(DISP_E_EXCEPTION, ListDispatch()->Invoke(1, IID_NULL, 0, DISPATCH_METHOD, &call, &result, &excep, nullptr));
    EXPECT_EQ(E_INVALIDARG, excep.scode);
    // The caller owns the strings of the EXCEPINFO; freeing a null one does nothing.
    SysFreeString(excep.bstrSource);
    SysFreeString(excep.bstrDescription);
    SysFreeString(excep.bstrHelpFile);
}

TEST_F(DispatchTest, TypeInformation) {
    UINT count = 0;
    EXPECT_EQ(S_OK, InfoDispatch()->GetTypeInfoCount(&count));
    EXPECT_EQ(1u, count);
    ITypeInfo* ti = nullptr;
    // With one type description, index 0 is the only valid one.
    EXPECT_EQ(DISP_E_BADINDEX, InfoDispatch()->GetTypeInfo(1, 0, &ti));
    ASSERT_EQ(S_OK, ListDispatch()->GetTypeInfo(0, 0, &ti));
    LPOLESTR names[] = {const_cast<LPOLESTR>(u"RemoveFile")};
    MEMBERID id = 0;
    EXPECT_EQ(S_OK, ti->GetIDsOfNames(names, 1, &id));
    EXPECT_EQ(9, id);
    BSTR name = nullptr;
    // MEMBERID_NIL asks for the name of the interface itself, not of a member.
    EXPECT_EQ(S_OK, ti->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr));
    EXPECT_EQ(std::u16string(u"IPoltFileInfoList"), name);
    SysFreeString(name);
    ti->Release();
}

}  // namespace
