// The host's side of the module, set up as a media player would: the module and the stand-in
// component registered in the user's registry file, objects made with CoCreateInstance, the manager's
// event sink advised before Initialize.
#pragma once

#include <string>

#include "idl/fingerprint.h"
#include "idl/manager.h"
#include "idl/polt_control.h"
#include "platform/comptr.h"

namespace host {

// Folder of the module's libraries: beside the program (build tree) or in ../lib (installed).
std::string LibraryFolder();

// COM on this thread and both libraries registered; undone in reverse on destruction.
class ComRuntime {
public:
    ComRuntime();  // throws HostError
    ~ComRuntime();
    ComRuntime(const ComRuntime&) = delete;
    ComRuntime& operator=(const ComRuntime&) = delete;
};

platform::ComPtr<IPoltFonolixFingerprinter2> NewFingerprinter();
platform::ComPtr<IPoltTag> NewTag();

// A component control with the catalogue loaded (none: the empty catalogue).
platform::ComPtr<IPoltControl> NewControl(const std::string& cataloguePath);

// The manager, with `sink` advised and initialised on `control`; shut down and unadvised on destruction.
class ManagerSession {
public:
    ManagerSession(IPoltControl* control, IDispatch* sink);  // throws HostError
    ~ManagerSession();
    ManagerSession(const ManagerSession&) = delete;
    ManagerSession& operator=(const ManagerSession&) = delete;
    IPOLTFonolixManager3* Manager() const { return manager_.Get(); }

private:
    platform::ComPtr<IPOLTFonolixManager3> manager_;
    platform::ComPtr<IConnectionPoint> point_;
    DWORD cookie_ = 0;
};

}  // namespace host
