/*
 * Redraws one terminal line in place: each draw returns to the line's start and erases it before
 * writing the new figures.
 */
#include "progress_line.h"

#include <unistd.h>

#include <utility>

namespace {

const char* const kEraseLine = "\r\033[K";

}  // namespace

ProgressLine::ProgressLine(std::ostream& err, std::string label, bool on_terminal)
    : err_(err), label_(std::move(label)), on_terminal_(on_terminal)
{
}

RowProgress ProgressLine::Callback()
{
    if (!on_terminal_)
        return nullptr;
    // The callback holds a pointer to this object, which must outlive it.
    return [this](std::int64_t done, std::int64_t total) { Draw(done, total); };
}

void ProgressLine::Draw(std::int64_t done, std::int64_t total)
{
    // Rounded down: 50 of 400 rows gives 12. A total of zero counts as 100.
    const int percent = total > 0 ? static_cast<int>(done * 100 / total) : 100;
    if (percent == last_percent_)
        return;
    last_percent_ = percent;
    drawn_ = true;
    err_ << kEraseLine << label_ << "：已寫入 " << done << "／" << total << " 列（" << percent << "%）"
         << std::flush;
}

void ProgressLine::Erase()
{
    if (drawn_)
        err_ << kEraseLine << std::flush;
    drawn_ = false;
}

bool StandardErrorIsTerminal()
{
    return ::isatty(STDERR_FILENO) == 1;
}
