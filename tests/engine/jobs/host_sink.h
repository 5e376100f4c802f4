// Test support: a host's event sink for the identification jobs. It writes each event into a journal
// as a short word ("S4" status 4, "A9" album status 9, "GTI" GetTagInfo, "GT" GetTag, "GFI", "GF", "C2" TrackIDComplete with
// match code 2) and answers as scripted: Abort for the n-th event, or a tag or fingerprint to hand out.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "idl/fileinfo.h"
#include "idl/fileinfolist.h"
#include "idl/manager.h"
#include "idl/polt_control.h"
#include "platform/comptr.h"
#include "tests/support/com_objects.h"

class HostSink final : public StackObject<IDispatch> {
public:
    HostSink() : StackObject({IDispatch::iid, _IPOLTFonolixManagerEvents::iid}) {}

    // Abort value written for the event with this 0-based index in the journal (-1: none).
    int abortAt = -1;
    LONG abortValue = 1;
    // Handed out through GetTag / GetFingerprint (a reference each time), or stored on the file info by
    // GetTagInfo / GetFingerprintInfo.
    platform::ComPtr<IDispatch> tagForGetTag, fingerprintForGet;
    platform::ComPtr<IPoltTag> tagForInfo;
    platform::ComPtr<IPoltFonolixFingerprint> fingerprintForInfo;
    // Runs inside TrackIDComplete, with the match code.
    std::function<void(LONG)> onComplete;
    // The result list of the latest TrackIDComplete.
    platform::ComPtr<IPoltFileInfoList> completedList;
    DWORD completeThread = 0;

    std::vector<std::string> Journal() {
        std::lock_guard<std::mutex> guard(lock_);
        return journal_;
    }
    std::string JournalText() {
        std::string text;
        for (const std::string& word : Journal()) text += (text.empty() ? "" : " ") + word;
        return text;
    }
    void Clear() {
        std::lock_guard<std::mutex> guard(lock_);
        journal_.clear();
        completedList.Reset();
    }

    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override;

private:
    std::mutex lock_;
    std::vector<std::string> journal_;
};
