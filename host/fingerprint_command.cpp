// poltfonolix fingerprint FILE...: the fingerprint's properties as a table, JSON lines or the
// serialised text.
#include <iostream>
#include <nlohmann/json.hpp>

#include "host/audio.h"
#include "host/commands.h"
#include "host/host_error.h"
#include "host/output.h"
#include "host/session.h"
#include "platform/bstr.h"
#include "platform/text.h"

namespace host {

namespace {

// One helper for all text properties, chosen by member pointer. A getter that fails gives an empty
// field and does not fail the file.
std::string Property(IPoltFonolixFingerprint* fp, HRESULT (STDMETHODCALLTYPE IFingerprintImpl::*get)(BSTR*)) {
    platform::BStr value;
    if (FAILED((fp->*get)(value.Out()))) return {};
    return platform::ToUtf8(value.View());
}

}  // namespace

int RunFingerprint(const FingerprintArgs& args) {
    // Declared first and so destroyed last, after the COM pointers below have released their
    // objects.
    ComRuntime com;
    platform::ComPtr<IPoltFonolixFingerprinter2> fingerprinter = NewFingerprinter();
    int status = kExitOk;
    std::vector<Row> rows;
    for (const std::string& file : args.files) {
        // The try block sits inside the loop, so a bad file costs only its own output: the rest
        // are still processed, and the exit status remembers the failure.
        try {
            platform::ComPtr<IPoltFonolixFingerprint> fp = FingerprintFile(fingerprinter.Get(), file);
            std::string type = Property(fp.Get(), &IFingerprintImpl::get_Type);
            std::string version = Property(fp.Get(), &IFingerprintImpl::get_Version);
            std::string offset = Property(fp.Get(), &IFingerprintImpl::get_Offset);
            std::string duration = Property(fp.Get(), &IFingerprintImpl::get_Duration);
            std::string signature = Property(fp.Get(), &IFingerprintImpl::get_Signature);
            if (args.form == OutputForm::kTwfp) {
                platform::BStr text;
                HRESULT hr = fingerprinter->FingerprintSerialize(fp.Get(), text.Out());
                // Caught by the handler below, so the file is reported like any other failure and
                // no line is printed for it.
                if (FAILED(hr)) throw FileError(file, "the fingerprint cannot be serialised (" + ResultText(hr) + ")");
                std::cout << file << '\t' << platform::ToUtf8(text.View()) << std::endl;
            } else if (args.form == OutputForm::kJson) {
                // nlohmann::json sorts its keys, so "duration" comes first in the output whatever
                // the order here.
                nlohmann::json line = {{"file", file},         {"type", type},         {"version", version},
                                       {"offset", offset},     {"duration", duration}, {"signature", signature}};
                std::cout << line.dump() << std::endl;
            } else {
                // Unlike the other two forms, which print and flush a line per file, table rows
                // wait until all files are done. If none succeeds, not even the header is printed.
                rows.push_back({file, type, version, offset, duration, signature});
            }
        } catch (const HostError& e) {
            ReportError(e.what());
            status = kExitFailure;
        }
    }
    if (args.form == OutputForm::kTable && !rows.empty()) {
        PrintTable(std::cout, {"file", "type", "version", "offset", "duration", "signature"}, rows);
    }
    return status;
}

}  // namespace host
