/*
 * Prepares the texts that stand for a file: its tag, from the caller or read through the manager,
 * and its short path.
 */
#include "engine/jobs/file_evidence.h"

#include "idl/manager.h"
#include "matching/path_walker.h"

bool HasFileText(const OLECHAR* filename, IPoltTag* tag) { return tag || (filename && *filename); }

void GatherFileEvidence(IPOLTFonolixManager2* manager, BSTR filename, IPoltTag* tag, bool readTag,
                        FileEvidence* evidence) {
    evidence->tag = tag;
    // A caller's tag wins; the file is read only without one.
    if (!tag && readTag && filename && manager) {
        platform::ComPtr<IPoltTag> read;
        if (SUCCEEDED(manager->GetTagInternal(filename, &read))) evidence->tag = std::move(read);
    }
    CFolderPathWalker walker(filename);
    walker.BuildShortPath(evidence->shortPath, kTextBufferChars);
}
