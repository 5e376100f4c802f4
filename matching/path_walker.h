// Takes a file path apart into its two innermost folder names and its file name, skipping folders that
// say nothing about the music. '/' and '\' are both separators; a drive prefix is skipped.
#pragma once

#include <cstddef>

#include "platform/types.h"

class CFolderPathWalker {
public:
    explicit CFolderPathWalker(const OLECHAR* path);

    // Fills the process-wide user name from USERNAME once.
    static void InitUserName();
    static bool IsIgnoredFolder(const OLECHAR* folder);

    // Next of the last two folder levels, outer first, skipping ignored folders; null at the end.
    OLECHAR* NextFolder();
    // Joins the folders NextFolder still gives and the file name with the separator.
    void BuildShortPath(OLECHAR* buffer, size_t size);
    // Points into the path given to the constructor, which must outlive the walker.
    const OLECHAR* FileName() const { return fileName_; }

private:
    OLECHAR folderPart_[1024];  // folders only: no drive, leading separators or file name
    OLECHAR* cursor_ = nullptr;
    OLECHAR* separatorPos_ = nullptr;
    const OLECHAR* fileName_ = nullptr;
    OLECHAR separator_ = 0;
    OLECHAR separatorText_[2] = {0, 0};
    bool walkOver_ = false;  // set after the last folder (the folder part may still hold it)
};
