/*
 * Tests late-bound calls served from a static member table: a call by id has to reach the matching
 * C++ method with its arguments reordered and converted. Calc is the dual interface under test,
 * and Call packs arguments into DISPPARAMS as a scripting client would. The same table is then
 * read through ITypeInfo, which resolves names and invokes without going through the object's own
 * IDispatch. The last tests fix the vtable positions of the COM interfaces.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/bstr.h"
#include "platform/error_info.h"
#include "platform/typeinfo.h"
#include "platform/variant.h"
#include "tests/support/slot.h"

namespace {

// A dual interface served from a table.
struct ICalc : IDispatch {
    POLT_INTERFACE_ID(0xA1B2C3D4, 0x0001, 0x0002, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A);
    STDMETHOD(Add)(LONG a, LONG b, LONG* sum) = 0;
    STDMETHOD(get_Name)(BSTR* name) = 0;
    STDMETHOD(put_Name)(BSTR name) = 0;
    STDMETHOD(Bump)(LONG* value) = 0;
    STDMETHOD(Fail)() = 0;
};

extern const DispatchTable kCalcTable;
// Each row holds a name, an id, the kind of call, the result type, the parameter count and types,
// and a thunk. Both Name rows share id 2 and are told apart by the call flags. Thunks receive
// arguments in declaration order and already converted, so they read the union field for the
// listed type without checking vt. They cast self straight to ICalc*, so exactly that pointer must
// be passed in.
const DispatchMember kCalcMembers[] = {
    {u"Add", 1, DISPATCH_METHOD, VT_I4, 2, {VT_I4, VT_I4},
     [](void* self, VARIANT* args, VARIANT* result) {
         // The thunk tags the result itself, then lets the method write directly into the matching
         // union field.
         result->vt = VT_I4;
         return static_cast<ICalc*>(self)->Add(args[0].lVal, args[1].lVal, &result->lVal);
     }},
    {u"Name", 2, DISPATCH_PROPERTYGET, VT_BSTR, 0, {},
     [](void* self, VARIANT*, VARIANT* result) {
         result->vt = VT_BSTR;
         return static_cast<ICalc*>(self)->get_Name(&result->bstrVal);
     }},
    {u"Name", 2, DISPATCH_PROPERTYPUT, VT_EMPTY, 1, {VT_BSTR},
     [](void* self, VARIANT* args, VARIANT*) { return static_cast<ICalc*>(self)->put_Name(args[0].bstrVal); }},
    {u"Bump", 3, DISPATCH_METHOD, VT_EMPTY, 1, {VT_BYREF | VT_I4},
     [](void* self, VARIANT* args, VARIANT*) { return static_cast<ICalc*>(self)->Bump(args[0].plVal); }},
    {u"Fail", 4, DISPATCH_METHOD, VT_EMPTY, 0, {},
     [](void* self, VARIANT*, VARIANT*) { return static_cast<ICalc*>(self)->Fail(); }},
};
const DispatchTable kCalcTable = {u"ICalc", &ICalc::iid, kCalcMembers, std::size(kCalcMembers)};

class Calc final : public platform::DispatchImpl<ICalc, kCalcTable> {
public:
    // The object is a local, so the reference counts are fixed numbers and Release never destroys
    // it.
    STDMETHODIMP QueryInterface(REFIID, void**) override { return E_NOTIMPL; }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP Add(LONG a, LONG b, LONG* sum) override {
        *sum = a - b;  // order shows whether arguments were reversed
        return S_OK;
    }
    // Hands out a copy that the receiver has to free; name_ stays with the object.
    STDMETHODIMP get_Name(BSTR* name) override {
        *name = name_.Copy();
        return S_OK;
    }
    STDMETHODIMP put_Name(BSTR name) override {
        name_ = platform::BStr(name);
        return S_OK;
    }
    STDMETHODIMP Bump(LONG* value) override {
        ++*value;
        return S_OK;
    }
    STDMETHODIMP Fail() override {
        // Leaves the text and source as COM error info and passes the code through as the result;
        // Invoke turns them into an EXCEPINFO when the caller supplies one.
        return SetComErrorInfo(E_ACCESSDENIED, u"no way", ICalc::iid, u"Calc");
    }
    platform::BStr name_{u"calc"};
};

// rgvarg holds the arguments last-first.
HRESULT Call(IDispatch* d, DISPID id, WORD flags, std::initializer_list<VARIANT> argsLastFirst, VARIANT* result,
             UINT* argErr = nullptr, EXCEPINFO* excep = nullptr, DISPID* named = nullptr, UINT namedCount = 0) {
    // Room for eight arguments, with no bound in the copy loop; the longest list used here has
    // three. The copies are shallow, so a string still belongs to the caller's Variant.
    VARIANT args[8];
    UINT n = 0;
    for (const VARIANT& v : argsLastFirst) args[n++] = v;
    DISPPARAMS params{args, named, n, namedCount};
    return d->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result, excep, argErr);
}

VARIANT I4(LONG v) {
    VARIANT x;
    VariantInit(&x);
    x.vt = VT_I4;
    x.lVal = v;
    return x;
}

TEST(Dispatch, NamesResolveCaseInsensitively) {
    Calc calc;
    LPOLESTR names[] = {const_cast<LPOLESTR>(u"aDD")};
    DISPID id = 0;
    ASSERT_EQ(calc.GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK);
    EXPECT_EQ(id, 1);
    LPOLESTR unknown[] = {const_cast<LPOLESTR>(u"Multiply"), const_cast<LPOLESTR>(u"x")};
    // Starts at 5 so that the checks prove both entries are overwritten, not just the first.
    DISPID ids[2] = {5, 5};
    EXPECT_EQ(calc.GetIDsOfNames(IID_NULL, unknown, 2, 0, ids), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(ids[0], DISPID_UNKNOWN);
    EXPECT_EQ(ids[1], DISPID_UNKNOWN);
    // Names after the first stand for parameters, and the table stores none. The call fails, yet
    // the member's own id is still filled in.
    LPOLESTR withParam[] = {const_cast<LPOLESTR>(u"Add"), const_cast<LPOLESTR>(u"a")};
    EXPECT_EQ(calc.GetIDsOfNames(IID_NULL, withParam, 2, 0, ids), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(ids[0], 1);
    // The interface argument is reserved and has to be IID_NULL; even the object's own interface
    // id is refused.
    EXPECT_EQ(calc.GetIDsOfNames(ICalc::iid, names, 1, 0, &id), DISP_E_UNKNOWNINTERFACE);
}

TEST(Dispatch, InvokeReversesAndConvertsArguments) {
    Calc calc;
    platform::Variant result;
    // Last-first order makes a = 10 and b = 3, so the subtraction gives 7; unreversed arguments
    // would give -7.
    ASSERT_EQ(Call(&calc, 1, DISPATCH_METHOD, {I4(3), I4(10)}, &result), S_OK);
    EXPECT_EQ(result.vt, VT_I4);
    EXPECT_EQ(result.lVal, 7);  // Add(10, 3)
    platform::Variant text(u"20");
    // The string is the first parameter and is converted to a LONG: 20 - 5 = 15. The combined
    // flags still find a row that is only a method.
    ASSERT_EQ(Call(&calc, 1, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {I4(5), text}, &result), S_OK);
    EXPECT_EQ(result.lVal, 15);
    LONG target = 41;
    VARIANT ref;
    VariantInit(&ref);
    ref.vt = VT_BYREF | VT_I4;
    ref.plVal = &target;
    // The pointer itself is handed to Bump, so the increment lands in the caller's variable.
    ASSERT_EQ(Call(&calc, 3, DISPATCH_METHOD, {ref}, nullptr), S_OK);
    EXPECT_EQ(target, 42);
    // A byref argument for a value parameter is read through.
    ASSERT_EQ(Call(&calc, 1, DISPATCH_METHOD, {ref, I4(50)}, &result), S_OK);
    // b is read from target, which the Bump call above left at 42: 50 - 42 = 8.
    EXPECT_EQ(result.lVal, 8);
}

TEST(Dispatch, PropertyGetAndPut) {
    Calc calc;
    platform::Variant value(u"renamed");
    // A property put passes its new value as an argument named DISPID_PROPERTYPUT. This name is
    // accepted, while the ordinary name 7 on a method call in ErrorCodes is refused.
    DISPID put = DISPID_PROPERTYPUT;
    ASSERT_EQ(Call(&calc, 2, DISPATCH_PROPERTYPUT, {value}, nullptr, nullptr, nullptr, &put, 1), S_OK);
    platform::Variant result;
    ASSERT_EQ(Call(&calc, 2, DISPATCH_PROPERTYGET, {}, &result), S_OK);
    ASSERT_EQ(result.vt, VT_BSTR);
    EXPECT_EQ(std::u16string(result.bstrVal), u"renamed");
}

TEST(Dispatch, ErrorCodes) {
    Calc calc;
    platform::Variant text(u"not a number");
    LONG target = 0;
    VARIANT ref;
    VariantInit(&ref);
    // Points at a 16-bit type where Bump wants 32 bits. Accepting it would let the method write
    // past a real SHORT.
    ref.vt = VT_BYREF | VT_I2;
    ref.plVal = &target;
    DISPID named = 7;
    struct Case {
        DISPID id;
        WORD flags;
        // The lists stay valid only because cases is initialized in place, which ties their
        // backing arrays to its lifetime; a Case copied out of this test would dangle.
        std::initializer_list<VARIANT> args;
        DISPID* named;
        UINT namedCount;
        HRESULT expected;
        UINT argErr;
    } cases[] = {
        {99, DISPATCH_METHOD, {}, nullptr, 0, DISP_E_MEMBERNOTFOUND, 99},
        {2, DISPATCH_METHOD, {}, nullptr, 0, DISP_E_MEMBERNOTFOUND, 99},
        {2, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {}, nullptr, 0, S_OK, 99},  // as late-bound callers send it
        {1, DISPATCH_PROPERTYPUT, {I4(1)}, nullptr, 0, DISP_E_MEMBERNOTFOUND, 99},
        {1, DISPATCH_METHOD, {I4(1)}, nullptr, 0, DISP_E_BADPARAMCOUNT, 99},
        {1, DISPATCH_METHOD, {I4(1), I4(2), I4(3)}, nullptr, 0, DISP_E_BADPARAMCOUNT, 99},
        {1, DISPATCH_METHOD, {I4(1), text}, nullptr, 0, DISP_E_TYPEMISMATCH, 1},
        {1, DISPATCH_METHOD, {text, I4(1)}, nullptr, 0, DISP_E_TYPEMISMATCH, 0},
        {3, DISPATCH_METHOD, {I4(1)}, nullptr, 0, DISP_E_TYPEMISMATCH, 0},  // byref wants exactly its type
        {3, DISPATCH_METHOD, {ref}, nullptr, 0, DISP_E_TYPEMISMATCH, 0},
        {1, DISPATCH_METHOD, {I4(1), I4(2)}, &named, 1, DISP_E_NONAMEDARGS, 99},
    };
    for (const Case& c : cases) {
        platform::Variant result;
        // 99 is a marker for "not written": only the type mismatch rows change it. The index
        // counts in rgvarg order, so in {I4(1), text} the bad argument is 1 although it is the
        // method's first parameter.
        UINT argErr = 99;
        EXPECT_EQ(Call(&calc, c.id, c.flags, c.args, &result, &argErr, nullptr, c.named, c.namedCount), c.expected)
            << "case " << (&c - cases);
        EXPECT_EQ(argErr, c.argErr) << "case " << (&c - cases);
    }
    platform::Variant result;
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    EXPECT_EQ(calc.Invoke(1, ICalc::iid, 0, DISPATCH_METHOD, &none, &result, nullptr, nullptr), DISP_E_UNKNOWNINTERFACE);
}

TEST(Dispatch, FailingMemberFillsExceptionInfo) {
    Calc calc;
    // With no EXCEPINFO to fill, the member's own code is returned; with one, the result becomes
    // DISP_E_EXCEPTION and the code moves to scode.
    EXPECT_EQ(Call(&calc, 4, DISPATCH_METHOD, {}, nullptr), E_ACCESSDENIED);
    // Drops what the first call may have left, so the text checked below comes from the second
    // call.
    ClearComErrorInfo();
    EXCEPINFO excep{};
    EXPECT_EQ(Call(&calc, 4, DISPATCH_METHOD, {}, nullptr, nullptr, &excep), DISP_E_EXCEPTION);
    EXPECT_EQ(excep.scode, E_ACCESSDENIED);
    ASSERT_NE(excep.bstrDescription, nullptr);
    EXPECT_EQ(std::u16string(excep.bstrDescription), u"no way");
    EXPECT_EQ(std::u16string(excep.bstrSource), u"Calc");
    // The strings belong to the caller. SysFreeString accepts null, so the help file needs no
    // check.
    SysFreeString(excep.bstrDescription);
    SysFreeString(excep.bstrSource);
    SysFreeString(excep.bstrHelpFile);
}

TEST(Dispatch, TypeInfoOverTheTable) {
    Calc calc;
    UINT count = 0;
    ASSERT_EQ(calc.GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 1u);
    ITypeInfo* info = nullptr;
    // There is a single type description, at index 0, matching the count of 1.
    EXPECT_EQ(calc.GetTypeInfo(1, 0, &info), DISP_E_BADINDEX);
    ASSERT_EQ(calc.GetTypeInfo(0, 0, &info), S_OK);
    LPOLESTR names[] = {const_cast<LPOLESTR>(u"bump")};
    MEMBERID id = 0;
    ASSERT_EQ(info->GetIDsOfNames(names, 1, &id), S_OK);
    EXPECT_EQ(id, 3);
    LONG target = 1;
    VARIANT ref;
    VariantInit(&ref);
    ref.vt = VT_BYREF | VT_I4;
    ref.plVal = &target;
    DISPPARAMS params{&ref, nullptr, 1, 0};
    // The instance travels as void*, so it is cast to the ICalc* that the thunks cast back to.
    ASSERT_EQ(info->Invoke(static_cast<ICalc*>(&calc), id, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(target, 2);
    BSTR name = nullptr;
    // MEMBERID_NIL asks about the interface itself instead of one of its members.
    ASSERT_EQ(info->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(std::u16string(name), u"ICalc");
    SysFreeString(name);
    UINT got = 0;
    ASSERT_EQ(info->GetNames(1, &name, 1, &got), S_OK);
    EXPECT_EQ(std::u16string(name), u"Add");
    SysFreeString(name);
    // A non-null marker that is never dereferenced; it shows that the failing call clears its
    // output.
    TYPEATTR* attr = reinterpret_cast<TYPEATTR*>(1);
    EXPECT_EQ(info->GetTypeAttr(&attr), E_NOTIMPL);
    EXPECT_EQ(attr, nullptr);
    info->Release();
}

// Slots of ITypeInfo, checked through the member-function-pointer encoding of virtual functions.
TEST(TypeInfoLayout, SlotOrder) {
    // Slots count from 0 and IUnknown takes the first three, so an interface's own first method is
    // slot 3.
    EXPECT_EQ(SlotOf(&ITypeInfo::GetTypeAttr), 3);
    EXPECT_EQ(SlotOf(&ITypeInfo::GetIDsOfNames), 10);
    EXPECT_EQ(SlotOf(&ITypeInfo::Invoke), 11);
    EXPECT_EQ(SlotOf(&ITypeInfo::GetDocumentation), 12);
    EXPECT_EQ(SlotOf(&ITypeInfo::GetContainingTypeLib), 18);
    EXPECT_EQ(SlotOf(&ITypeInfo::ReleaseVarDesc), 21);
}

// Binary callers reach a method by its position alone, so moving or inserting a virtual function
// would silently call the wrong one. IDispatch::Invoke, for example, is 3 from IUnknown plus the
// three methods declared before it: slot 6.
TEST(TypeInfoLayout, CoreInterfaceSlots) {
    struct Case {
        std::ptrdiff_t slot;
        std::ptrdiff_t expected;
    } cases[] = {
        {SlotOf(&IUnknown::Release), 2},
        {SlotOf(&IClassFactory::LockServer), 4},
        {SlotOf(&IDispatch::Invoke), 6},
        {SlotOf(&IErrorInfo::GetHelpContext), 7},
        {SlotOf(&ICreateErrorInfo::SetHelpContext), 7},
        {SlotOf(&ISupportErrorInfo::InterfaceSupportsErrorInfo), 3},
        {SlotOf(&IConnectionPoint::EnumConnections), 7},
        {SlotOf(&IConnectionPointContainer::FindConnectionPoint), 4},
        {SlotOf(&IEnumConnections::Clone), 6},
    };
    for (const Case& c : cases) EXPECT_EQ(c.slot, c.expected) << "case " << (&c - cases);
}

}  // namespace
