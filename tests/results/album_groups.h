// Small builders for the album tests: named records on stand-in discs, result lists and groups, and a
// progress receiver that records the events and can ask for an abort.
#pragma once

#include <string>
#include <vector>

#include "results/fileinfolists.h"
#include "tests/support/standin.h"

struct CPoltFileInfoTestAccess {
    static void SetScore(CPoltFileInfo* r, LONG score) {
        std::lock_guard<std::recursive_mutex> g(r->lock_);
        r->scoreCache_ = score;
    }
};

namespace album_test {

using platform::BStr;
using platform::ComPtr;

inline ComPtr<CPoltFileInfoList> NewList(LONG code = LIST_MATCH_NONE) {
    ComPtr<CPoltFileInfoList> list;
    CPoltFileInfoList::Create(&list);
    list->SetListMatchCode(code);
    return list;
}

inline ComPtr<CPoltFileInfoLists> NewLists() {
    ComPtr<CPoltFileInfoLists> lists;
    CPoltFileInfoLists::Create(&lists);
    return lists;
}

// A record of file `name` (no disc when `disc` is null) at `track`, of match type `type`, titled `title`
// (no tag when null), with a fixed score unless `score` is -1.
inline ComPtr<CPoltFileInfo> Record(const char16_t* name, IPoltDisc* disc, LONG track, LONG type, IPoltTag* tag,
                                    LONG score = -1) {
    ComPtr<CPoltFileInfo> r;
    CPoltFileInfo::Create(&r);
    r->put_Filename(BStr(name).Get());
    if (disc) r->put_Disc(disc);
    r->put_TrackNum(track);
    r->put_MatchType(type);
    r->put_FonolixMatchCode(FONOLIX_MATCH_EXACT);
    if (tag) r->put_Tag(tag);
    if (score != -1) CPoltFileInfoTestAccess::SetScore(r.Get(), score);
    return r;
}

inline LONG Count(IPoltFileInfoList* list) {
    LONG n = -1;
    list->get_Count(&n);
    return n;
}

inline LONG Count(IPoltFileInfoLists* lists) {
    LONG n = -1;
    lists->get_Count(&n);
    return n;
}

inline ComPtr<IPoltFileInfoList> GroupAt(IPoltFileInfoLists* lists, LONG index) {
    ComPtr<IPoltFileInfoList> g;
    lists->GetFileInfoList(index, &g);
    return g;
}

inline LONG CodeOf(IPoltFileInfoList* list) {
    LONG code = 0;
    list->GetListMatchCode(&code);
    return code;
}

// "name:track" of every record of the group, in order, joined by spaces.
inline std::string Describe(IPoltFileInfoList* list) {
    std::string out;
    for (LONG i = 1; i <= Count(list); ++i) {
        BStr name;
        LONG track = 0;
        list->GetFileInfoFields(i, name.Out(), nullptr, nullptr, &track, nullptr, nullptr, nullptr);
        if (!out.empty()) out += ' ';
        for (char16_t c : name.View()) out += static_cast<char>(c);
        out += ':' + std::to_string(track);
    }
    return out;
}

// Every group as "code[records]", in order.
inline std::vector<std::string> DescribeAll(IPoltFileInfoLists* lists) {
    std::vector<std::string> out;
    for (LONG i = 1; i <= Count(lists); ++i) {
        ComPtr<IPoltFileInfoList> g = GroupAt(lists, i);
        out.push_back(g ? std::to_string(CodeOf(g.Get())) + "[" + Describe(g.Get()) + "]" : "null");
    }
    return out;
}

struct ProgressEvent {
    LONG status;
    std::u16string name;
    LONG current, total;
};

// Records the album progress events; answers Abort at event number `abortAt` (1-based, 0 never).
class RecordingSink final : public IAlbumProgressSink {
public:
    STDMETHOD(QueryInterface)(REFIID riid, void** ppv) override {
        *ppv = nullptr;
        if (riid != IidOf<IUnknown>() && riid != IidOf<IAlbumProgressSink>()) return E_NOINTERFACE;
        *ppv = static_cast<IAlbumProgressSink*>(this);
        AddRef();
        return S_OK;
    }
    STDMETHOD_(ULONG, AddRef)() override { return ++refs; }
    STDMETHOD_(ULONG, Release)() override { return --refs; }
    bool AlbumStatusUpdate(LONG status, const OLECHAR* filename, LONG current, LONG total) override {
        events.push_back({status, filename ? filename : u"", current, total});
        return abortAt != 0 && static_cast<LONG>(events.size()) == abortAt;
    }

    std::vector<ProgressEvent> events;
    LONG abortAt = 0;
    ULONG refs = 1;  // lives on the test's stack
};

}  // namespace album_test
