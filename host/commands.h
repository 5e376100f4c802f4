// The host's commands. Each returns the program's exit status and reports bad input as one line on
// stderr ("poltfonolix: FILE: reason").
#pragma once

#include <string>
#include <vector>

namespace host {

// Exit statuses.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;      // bad input or a failed step
inline constexpr int kExitUsage = 2;        // command line not understood
inline constexpr int kExitUnavailable = 3;  // the module does not offer the job yet (E_NOTIMPL)
inline constexpr int kExitInterrupted = 130;

enum class OutputForm { kTable, kJson, kTwfp };
enum class ProgressMode { kAuto, kQuiet };

struct FingerprintArgs {
    std::vector<std::string> files;
    OutputForm form = OutputForm::kTable;
};

struct CatalogueArgs {
    std::string output;
    std::vector<std::string> files;
    ProgressMode progress = ProgressMode::kAuto;
};

struct IdentifyArgs {
    std::vector<std::string> paths;
    std::string catalogue;
    bool all = false;  // every result per file, not only the best
    bool library = false;
    bool json = false;
    ProgressMode progress = ProgressMode::kAuto;
};

int RunFingerprint(const FingerprintArgs& args);
int RunCatalogue(const CatalogueArgs& args);
int RunIdentify(const IdentifyArgs& args);

// Prints "poltfonolix: message" on stderr.
void ReportError(const std::string& message);

}  // namespace host
