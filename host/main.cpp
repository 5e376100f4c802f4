// poltfonolix: identifies music files with the PoltFonolix module, as a media player would.
#include <CLI/CLI.hpp>
#include <iostream>

#include "host/commands.h"
#include "host/host_error.h"

namespace host {

void ReportError(const std::string& message) { std::cerr << "poltfonolix: " << message << std::endl; }

}  // namespace host

// Control runs in three steps: the options are bound to local variables, the parse fills them, and
// the chosen subcommand runs and returns its exit code. Exceptions from the run are turned into
// one line on stderr and kExitFailure.
int main(int argc, char** argv) {
    using namespace host;
    CLI::App app{"Identifies music files: fingerprints, catalogues of trusted music, identification."};
    // Exactly one subcommand must be given, which lets the dispatch below reach identify without
    // testing for it.
    app.require_subcommand(1);

    // CLI11 keeps references to these variables and writes to them during the parse, so they must
    // live at least until parse returns.
    FingerprintArgs fingerprint;
    CLI::App* fp = app.add_subcommand("fingerprint", "Print the fingerprint of audio files");
    fp->add_option("files", fingerprint.files, "Audio files")->required();
    bool fpJson = false, fpTwfp = false;
    auto* jsonFlag = fp->add_flag("--json", fpJson, "One JSON object per file");
    // The exclusion makes --json together with --twfp a parse error, so the choice of form below
    // never meets both flags set.
    fp->add_flag("--twfp", fpTwfp, "The serialised fingerprint text")->excludes(jsonFlag);

    CatalogueArgs catalogue;
    CLI::App* cat = app.add_subcommand("catalogue", "Write a catalogue of tagged audio files for the component");
    cat->add_option("-o,--output", catalogue.output, "Catalogue file to write")->required();
    cat->add_option("files", catalogue.files, "Tagged audio files")->required();
    bool catQuiet = false;
    cat->add_flag("-q,--quiet", catQuiet, "No progress on stderr");

    IdentifyArgs identify;
    CLI::App* id = app.add_subcommand("identify", "Identify files (TrackID), folders (AlbumID) or a tree (--library)");
    id->add_option("paths", identify.paths, "Audio files or folders")->required();
    id->add_option("-c,--catalogue", identify.catalogue, "Catalogue file the component answers from");
    bool single = false;
    auto* singleFlag = id->add_flag("--single", single, "The best result per file (default)");
    id->add_flag("--all", identify.all, "Every result per file")->excludes(singleFlag);
    id->add_flag("--library", identify.library, "Identify the whole tree with LibraryID");
    id->add_flag("--json", identify.json, "One JSON object per result line");
    bool idQuiet = false;
    id->add_flag("-q,--quiet", idQuiet, "No progress on stderr");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 also reports --help as a ParseError, with code 0: exit prints the help and the run
        // counts as a success. For a real error exit prints the message, but its own code is
        // dropped in favour of kExitUsage.
        if (e.get_exit_code() == 0) return app.exit(e);
        app.exit(e);
        return kExitUsage;
    }
    try {
        if (*fp) {
            fingerprint.form = fpJson ? OutputForm::kJson : fpTwfp ? OutputForm::kTwfp : OutputForm::kTable;
            return RunFingerprint(fingerprint);
        }
        if (*cat) {
            catalogue.progress = catQuiet ? ProgressMode::kQuiet : ProgressMode::kAuto;
            return RunCatalogue(catalogue);
        }
        identify.progress = idQuiet ? ProgressMode::kQuiet : ProgressMode::kAuto;
        return RunIdentify(identify);
    } catch (const HostError& e) {
        // This handler stands before the general one so that a HostError message is printed
        // without the "unexpected failure" prefix.
        ReportError(e.what());
        return kExitFailure;
    } catch (const std::exception& e) {
        ReportError(std::string("unexpected failure: ") + e.what());
        return kExitFailure;
    }
}
