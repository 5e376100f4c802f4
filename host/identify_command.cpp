// poltfonolix identify PATH...: a file with TrackID, a folder's files with AlbumID, a whole tree with
// LibraryID (--library); results as a table or JSON lines.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>

#include "host/audio.h"
#include "host/commands.h"
#include "host/event_sink.h"
#include "host/host_error.h"
#include "host/output.h"
#include "host/progress.h"
#include "host/results.h"
#include "host/session.h"
#include "idl/fileinfolists.h"
#include "idl/module_ids.h"
#include "platform/bstr.h"
#include "platform/text.h"

namespace host {

namespace {

namespace fs = std::filesystem;

// Only the last extension counts, in any case: "a.b.FLAC" gives ".flac" and matches. A file named
// just ".flac" has no extension for std::filesystem and does not.
bool HasAudioExtension(const fs::path& path) {
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    static const char* const known[] = {".wav", ".flac", ".ogg", ".oga", ".opus", ".mp3", ".aif", ".aiff", ".m4a", ".wma"};
    return std::any_of(std::begin(known), std::end(known), [&](const char* k) { return ext == k; });
}

// The audio files of a folder, sorted; the whole tree when `recursive`.
std::vector<std::string> AudioFiles(const std::string& folder, bool recursive) {
    std::vector<std::string> files;
    std::error_code error;
    auto add = [&](const fs::directory_entry& entry) {
        if (entry.is_regular_file(error) && HasAudioExtension(entry.path())) files.push_back(entry.path().string());
    };
    if (recursive) {
        // In a recursive walk, folders that deny access are passed over. The flat walk below has
        // no such option, so there a folder that cannot be opened ends in the FileError.
        for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, error), end;
             !error && it != end; it.increment(error)) {
            add(*it);
        }
    } else {
        for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) add(*it);
    }
    if (error) throw FileError(folder, "cannot be read: " + error.message());
    // Directory iteration has no defined order; sorting makes the order of jobs and results
    // repeatable.
    std::sort(files.begin(), files.end());
    return files;
}

// Missing, unreadable, not audio and too short, before any job runs.
void CheckInput(const std::string& file, IPoltFonolixFingerprinter2* fingerprinter) {
    CheckAudioFile(file);
    platform::BStr name(u"fixed_length");
    platform::BStr value;
    // Stays 0 if the setting cannot be read, so the length then rules out no file. With a setting
    // of "10000", a file of 9000 ms is refused.
    long needMs = 0;
    if (SUCCEEDED(fingerprinter->GetSetting(name.Get(), value.Out()))) needMs = std::stol(platform::ToUtf8(value.View()));
    if (AudioMilliseconds(file) < needMs) throw FileError(file, "too short to fingerprint");
}

platform::ComPtr<IPoltFileInfo> NewFileInfo(const std::string& file) {
    platform::ComPtr<IPoltFileInfo> info;
    HRESULT hr = CoCreateInstance(CLSID_PoltFileInfo, nullptr, CLSCTX_INPROC_SERVER, IPoltFileInfo::iid,
                                  reinterpret_cast<void**>(&info));
    if (FAILED(hr) || !info) throw HostError("cannot create a file info (" + ResultText(hr) + ")");
    platform::BStr name(platform::ToUtf16(file));
    info->put_Filename(name.Get());
    return info;
}

platform::ComPtr<IPoltFileInfoList> NewList(const std::vector<std::string>& files) {
    platform::ComPtr<IPoltFileInfoList> list;
    HRESULT hr = CoCreateInstance(CLSID_PoltFileInfoList, nullptr, CLSCTX_INPROC_SERVER, IPoltFileInfoList::iid,
                                  reinterpret_cast<void**>(&list));
    if (FAILED(hr) || !list) throw HostError("cannot create a file list (" + ResultText(hr) + ")");
    // The temporary file info gives up its reference at the end of the statement, so from then on
    // the list's own reference has to keep it alive.
    for (const std::string& f : files) list->AddFileInfo(NewFileInfo(f).Get());
    return list;
}

class Report {
public:
    Report(bool json, bool all) : json_(json), all_(all) {}

    // The rows of one file: the best only unless every result is asked for.
    void Add(std::vector<ResultRow> rows, const std::string& file, const std::string& failure) {
        // A file without results still gets a row, carrying the failure if there is one. This also
        // guarantees that resize(1) below cuts the vector and never adds a blank row.
        if (rows.empty()) {
            ResultRow none;
            none.file = file;
            none.error = failure;
            rows.push_back(none);
        }
        // Keeps the first row, so the caller has to pass the best result first.
        if (!all_) rows.resize(1);
        for (ResultRow& r : rows) {
            if (r.file.empty()) r.file = file;
            // A row with an album id drops the decoding failure, since the file was identified all
            // the same. A row that brings its own error keeps it.
            if (r.error.empty() && !r.albumId.empty()) {
                // identified
            } else if (r.error.empty()) {
                r.error = failure;
            }
            Emit(r);
        }
    }
    void Finish() {
        if (json_ || rows_.empty()) return;
        PrintTable(std::cout, {"file", "album", "artist", "title", "track", "match", "score", "codes"}, rows_);
    }

private:
    void Emit(const ResultRow& r) {
        // JSON lines go out at once and carry the raw numbers. Table rows are collected for
        // Finish(), and there a track of 0 or a negative score becomes an empty cell.
        if (json_) {
            nlohmann::json line = {{"file", r.file},
                                   {"album", r.album},
                                   {"album_id", r.albumId},
                                   {"artist", r.artist},
                                   {"title", r.title},
                                   {"track", r.track},
                                   {"match_type", r.matchType},
                                   {"match_type_name", MatchTypeName(r.matchType)},
                                   {"score", r.score},
                                   {"match_code", r.matchCode},
                                   {"match_code_name", MatchCodeName(r.matchCode)},
                                   {"job_code", r.jobCode}};
            if (!r.error.empty()) line["error"] = r.error;
            std::cout << line.dump() << std::endl;
            return;
        }
        std::string codes = std::string(MatchCodeName(r.matchCode)) + "/" + std::to_string(r.jobCode);
        rows_.push_back({r.file, r.album, r.artist, r.title, r.track > 0 ? std::to_string(r.track) : "",
                         MatchTypeName(r.matchType), r.score >= 0 ? std::to_string(r.score) : "",
                         r.error.empty() ? codes : codes + " (" + r.error + ")"});
    }

    bool json_, all_;
    std::vector<Row> rows_;
};

// The job's answer; false when the module does not offer it yet or the user stopped it.
int Check(HRESULT hr, const char* job) {
    // The result is an exit status, with kExitOk meaning that the caller may go on to read the
    // job's results.
    if (hr == E_NOTIMPL) {
        ReportError(std::string("identify: this module does not offer ") + job + " yet (E_NOTIMPL)");
        return kExitUnavailable;
    }
    // Tested before FAILED, so a job that fails because it was stopped counts as interrupted and
    // not as failed. Nothing is printed here because RunIdentify() reports the interruption once,
    // after the results.
    if (hr == E_ABORT || g_interrupted.load()) return kExitInterrupted;
    if (FAILED(hr)) {
        ReportError(std::string("identify: ") + job + " failed (" + ResultText(hr) + ")");
        return kExitFailure;
    }
    return kExitOk;
}

}  // namespace

int RunIdentify(const IdentifyArgs& args) {
    ComRuntime com;
    platform::ComPtr<IPoltFonolixFingerprinter2> fingerprinter = NewFingerprinter();
    // Everything named is checked before any job runs, so bad input stops the run at once.
    struct Job {
        std::string path;
        bool folder;
        std::vector<std::string> files;
    };
    std::vector<Job> jobs;
    for (const std::string& path : args.paths) {
        struct stat st {};
        if (stat(path.c_str(), &st) != 0) throw FileError(path, errno == EACCES ? "unreadable" : "missing");
        if (S_ISDIR(st.st_mode)) {
            // Files found in a folder are chosen by extension alone; CheckInput() is applied only
            // to files named on the command line. The tree is walked only with --library.
            jobs.push_back({path, true, AudioFiles(path, args.library)});
        } else {
            CheckInput(path, fingerprinter.Get());
            jobs.push_back({path, false, {path}});
        }
    }
    platform::ComPtr<IPoltControl> control = NewControl(args.catalogue);
    Progress progress(args.progress);
    // The order of these declarations matters: locals are destroyed in reverse, so the session
    // goes before the sink it points to, and the sink before the progress and fingerprinter it
    // uses.
    EventSink sink(&progress, fingerprinter.Get());
    ManagerSession session(control.Get(), &sink);
    IPOLTFonolixManager3* manager = session.Manager();
    // From here on Ctrl-C only sets a flag. During the checks above it keeps the effect it had
    // before.
    InstallInterruptHandler();

    const LONG options = (args.all ? FONOLIX_RETURN_ALL : FONOLIX_RETURN_SINGLE) | FONOLIX_GET_FP_FROM_APP |
                         FONOLIX_GET_FP_INTERNAL | FONOLIX_GET_TAG_FROM_APP | FONOLIX_GET_TAG_INTERNAL;
    Report report(args.json, args.all);
    int status = kExitOk;
    auto failure = [&](const std::string& file) {
        std::string why = sink.FingerprintFailure(file);
        // The stored text is "FILE: reason", and the report has a column for the file, so only the
        // reason is kept: "a.mp3: not audio" is cut after the first ": ", at index 7, and leaves
        // "not audio".
        return why.empty() ? std::string() : why.substr(why.find(": ") == std::string::npos ? 0 : why.find(": ") + 2);
    };

    if (args.library) {
        std::vector<std::string> files;
        // All paths are merged into one list, so LibraryID runs once over everything and not once
        // per path.
        for (const Job& j : jobs) files.insert(files.end(), j.files.begin(), j.files.end());
        platform::ComPtr<IPoltFileInfoList> list = NewList(files);
        status = Check(manager->LibraryID(list.Get(), options), "LibraryID");
        // A successful LibraryID() call does not mean that the results are in; they arrive through
        // the sink's events. If the wait ends without completion, the job is told to stop.
        if (status == kExitOk && !sink.WaitForLibrary()) {
            manager->LibraryIDStop(1);
            status = kExitInterrupted;
        }
        // Also runs after an interruption, so lists finished by then are still reported.
        for (auto& done : sink.TakeLibraryLists()) {
            // Each row is added on its own, so the cut to one row in Report::Add() removes nothing
            // here.
            for (ResultRow& r : ReadResults(done.Get(), manager, 0)) report.Add({r}, r.file, failure(r.file));
        }
    } else {
        long done = 0;
        for (const Job& job : jobs) {
            // The first job that fails or is interrupted ends the loop; results already added are
            // still printed below.
            if (status != kExitOk) break;
            progress.Update(done++, static_cast<long>(jobs.size()), job.path);
            if (!job.folder) {
                platform::ComPtr<IPoltFileInfo> info = NewFileInfo(job.path);
                LONG code = 0;
                platform::ComPtr<IPoltFileInfoList> results;
                status = Check(manager->TrackID(info.Get(), options, &code, &results), "TrackID");
                if (status == kExitOk) report.Add(ReadResults(results.Get(), manager, code), job.path, failure(job.path));
                continue;
            }
            if (job.files.empty()) {
                // An empty folder is only a message: the exit status is unchanged and the next job
                // runs.
                progress.Message("poltfonolix: " + job.path + ": no audio files");
                continue;
            }
            platform::ComPtr<IPoltFileInfoList> list = NewList(job.files);
            LONG code = 0;
            platform::ComPtr<IPoltFileInfoLists> albums;
            status = Check(manager->AlbumID(list.Get(), options, &code, &albums), "AlbumID");
            if (status != kExitOk) break;
            // Each album group lists its files' results; a file found in none has no match.
            std::map<std::string, std::vector<ResultRow>> byFile;
            LONG groups = 0;
            if (albums) albums->get_Count(&groups);
            // Groups are numbered from 1. One that cannot be fetched is skipped, and its files
            // then count as having no match unless another group lists them.
            for (LONG g = 1; g <= groups; ++g) {
                platform::ComPtr<IPoltFileInfoList> group;
                if (FAILED(albums->GetFileInfoList(g, &group)) || !group) continue;
                LONG groupCode = 0;
                group->GetListMatchCode(&groupCode);
                // The key is the file name as the result gives it, so it has to equal the path put
                // into the list for the lookup below to find it.
                for (ResultRow& r : ReadResults(group.Get(), manager, groupCode)) byFile[r.file].push_back(r);
            }
            // Going through job.files and not the groups keeps the sorted order and reaches every
            // file. For a file in no group, byFile[f] creates an empty vector, which Report::Add()
            // turns into a row without a match.
            for (const std::string& f : job.files) report.Add(byFile[f], f, failure(f));
        }
    }
    // Progress is ended before the table is printed, and the interruption is reported last,
    // because its message refers to the results above it.
    progress.Finish();
    report.Finish();
    if (status == kExitInterrupted) ReportError("interrupted; the results so far are above");
    return status;
}

}  // namespace host
