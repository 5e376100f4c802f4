/*
 * Shows how far a job has come by keeping the last counts and text and drawing them again on each
 * change. The public methods take the mutex and then use the shared state, so worker threads may
 * call them. On a terminal drawn_ records that a bar stands on the current line and must be erased
 * before other text; elsewhere it stays false.
 */
#include "host/progress.h"

#include <unistd.h>

#include <cstdio>

namespace host {

namespace {

// The last `width` code points of a text, so the bar keeps its place.
std::string Tail(const std::string& text, size_t width) {
    size_t points = 0;
    for (unsigned char c : text) points += (c & 0xC0) != 0x80;
    if (points <= width) return text;
    // One point more than the surplus is skipped to make room for the ellipsis: with 45 points and
    // width 40, skip is 6, and 39 points plus "…" remain.
    size_t skip = points - width + 1, i = 0;
    for (; i < text.size() && skip > 0; ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) --skip;
    }
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
    return "…" + text.substr(i);
}

}  // namespace

Progress::Progress(ProgressMode mode) : quiet_(mode == ProgressMode::kQuiet), terminal_(isatty(STDERR_FILENO) == 1) {}

// Erases a bar still on screen even when the work ends through an exception.
Progress::~Progress() { Finish(); }

void Progress::Update(long done, long total, const std::string& what) {
    std::lock_guard<std::mutex> guard(mutex_);
    if (quiet_) return;
    done_ = done;
    total_ = total;
    what_ = what;
    Draw();
}

void Progress::Status(const std::string& what) {
    std::lock_guard<std::mutex> guard(mutex_);
    if (quiet_) return;
    what_ = what;
    Draw();
}

void Progress::Message(const std::string& text) {
    std::lock_guard<std::mutex> guard(mutex_);
    if (quiet_) return;
    if (drawn_) std::fputs("\r\033[K", stderr);
    std::fprintf(stderr, "%s\n", text.c_str());
    if (drawn_) Draw();
}

// The caller must hold mutex_. Locking it here as well would deadlock, since std::mutex is not
// recursive.
void Progress::Draw() {
    std::string count = total_ > 0 ? std::to_string(done_) + "/" + std::to_string(total_) : std::to_string(done_);
    if (!terminal_) {
        std::string line = "[" + count + "] " + what_;
        // Repeated updates with the same counts and text would otherwise fill a log with equal
        // lines.
        if (line == lastLine_) return;
        lastLine_ = line;
        std::fprintf(stderr, "%s\n", line.c_str());
        return;
    }
    constexpr int kBar = 30;
    // Capping done_ at total_ keeps the bar within its 30 places, and the subtraction below from
    // going negative. 7 of 20 gives 210 / 20 = 10 marks.
    int filled = total_ > 0 ? static_cast<int>(kBar * std::min(done_, total_) / total_) : 0;
    std::string bar = std::string(static_cast<size_t>(filled), '#') + std::string(static_cast<size_t>(kBar - filled), '-');
    std::fprintf(stderr, "\r\033[K[%s] %s %s", bar.c_str(), count.c_str(), Tail(what_, 40).c_str());
    std::fflush(stderr);
    drawn_ = true;
}

void Progress::Finish() {
    std::lock_guard<std::mutex> guard(mutex_);
    if (drawn_) std::fputs("\r\033[K", stderr);
    drawn_ = false;
}

}  // namespace host
