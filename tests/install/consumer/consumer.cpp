// A tiny host: loads the installed module, creates a manager through DllGetObject and prints its version.
#include <cstdio>
#include <string>

#include "idl/manager.h"
#include "idl/module_ids.h"
#include "platform/bstr.h"
#include "platform/comptr.h"
#include "platform/library.h"
#include "platform/text.h"

int main(int argc, char** argv) {
#ifdef POLT_MODULE
    std::string module = POLT_MODULE;
#else
    std::string module;
#endif
    // A path on the command line takes precedence over the one built in through POLT_MODULE.
    if (argc > 1) module = argv[1];
    HMODULE library = LoadLibraryA(module.c_str());
    if (library == nullptr) {
        std::fprintf(stderr, "consumer: %s cannot be loaded\n", module.c_str());
        return 1;
    }
    using GetObjectFn = HRESULT (*)(REFCLSID, REFIID, void**);
    auto getObject = reinterpret_cast<GetObjectFn>(reinterpret_cast<void*>(GetProcAddress(library, "DllGetObject")));
    // Stays 1 unless the version is really printed, so a missing export, a failed creation and a
    // failed get_Version all make the process exit with an error.
    int status = 1;
    {
        // The inner scope ends before FreeLibrary, because releasing the manager runs code that
        // lives in the library.
        platform::ComPtr<IPOLTFonolixManager> manager;
        if (getObject != nullptr &&
            SUCCEEDED(getObject(CLSID_POLTFonolixManager, IPOLTFonolixManager::iid, reinterpret_cast<void**>(&manager)))) {
            platform::BStr version;
            if (SUCCEEDED(manager->get_Version(version.Out()))) {
                std::printf("%s\n", platform::ToUtf8(version.View()).c_str());
                status = 0;
            }
        }
    }
    FreeLibrary(library);
    return status;
}
