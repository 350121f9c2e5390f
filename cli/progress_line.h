#pragma once
// A line on standard error that updates in place while long work runs. Only on a terminal:
// scripts and logs that read standard error get nothing.

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

// Rows done of all rows; called as the work goes.
using RowProgress = std::function<void(std::int64_t done, std::int64_t total)>;

class ProgressLine {
public:
    // `label` begins the line ("roadfinder-cli: convert"); nothing is drawn unless `on_terminal`.
    ProgressLine(std::ostream& err, std::string label, bool on_terminal);

    // What the work calls; redraws only when the whole percentage changes.
    RowProgress Callback();
    // Removes the line, so that what is said next starts on a clean line.
    void Erase();

private:
    void Draw(std::int64_t done, std::int64_t total);

    std::ostream& err_;
    std::string label_;
    bool on_terminal_;
    bool drawn_ = false;
    int last_percent_ = -1;
};

// True when standard error is a terminal.
bool StandardErrorIsTerminal();
