// Helpers shared by the platform tests: a temporary folder, a private registry file, a counting object.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/com.h"
#include "tests/support/deadline.h"

namespace testutil {

class TempDir {
public:
    TempDir() {
        char tmpl[] = "/tmp/plat_test_XXXXXX";
        const char* made = mkdtemp(tmpl);
        if (!made) std::abort();  // never fall back to a shared folder that the destructor would remove
        path_ = made;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    void Write(const std::string& name, const std::string& bytes) const {
        std::ofstream out(File(name), std::ios::binary);
        out << bytes;
    }

private:
    std::string path_;
};

using test_support::Deadline;

// Points PLATFORM_REGISTRY at a fresh file for the lifetime of the fixture.
class RegistryFixture : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = dir_.File("registry");
        setenv("PLATFORM_REGISTRY", path_.c_str(), 1);
    }
    void TearDown() override { unsetenv("PLATFORM_REGISTRY"); }
    std::string ReadFile() const {
        std::ifstream in(path_, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    TempDir dir_;
    std::string path_;
};

// A COM object that only counts its references; never deletes itself.
class CountingObject : public IDispatch {
public:
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IDispatch)) return E_NOINTERFACE;
        *ppv = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
    STDMETHODIMP_(ULONG) Release() override { return --refs; }
    STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }
    ULONG refs = 1;
};

}  // namespace testutil
