#pragma once
// The one place where the window talks to the user in boxes. Each box is a function
// object, so that tests can capture what would be shown instead of running a modal loop.

#include <QString>

#include <functional>

class QWidget;

struct Prompts {
    std::function<void(const QString&)> show_message;  // information, one OK button
    std::function<void(const QString&)> show_error;    // error icon, one OK button
    std::function<bool(const QString&)> confirm;       // a question: true when agreed
    // A question with two answers of its own: 0 or 1 for the answer given, -1 when the box was
    // closed without one. Return and Escape answer nothing: neither answer is the default.
    std::function<int(const QString& text, const QString& first, const QString& second)> choose;
    // The same, for an offer whose first answer is the default (writing back kept edits).
    std::function<int(const QString& text, const QString& first, const QString& second)> offer;
    // A file to write (`saving`) or to read, under `caption`; empty when none was chosen.
    std::function<QString(const QString& caption, const QString& filter, bool saving)> pick_file;
};

// The real boxes, owned by `parent` (null: no owner) and titled with the application name.
Prompts MessageBoxPrompts(QWidget* parent);

// Error texts end in a full stop when the first line's last character sorts after ".":
// a letter, a digit or a Chinese character gets one; ".", "!" or ")" is kept as it is,
// and so is the Chinese "。", "！" or "？". A line with Chinese in it gets "。", others ".".
QString WithFullStop(const QString& text);
