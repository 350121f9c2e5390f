#pragma once
// The window's message boxes, captured instead of shown: tests read what would have appeared.

#include "message_boxes.h"

#include <QStringList>

// What the message boxes would have shown; `answer` is every question's reply.
struct Boxes {
    QStringList messages;
    QStringList errors;
    QStringList questions;
    QStringList choices;  // questions with two answers of their own
    bool answer = true;
    int choice = 0;      // every two-answer question's reply: 0, 1, or -1 (closed)
    QStringList offers;  // offers to write back kept edits
    int offer = -1;      // their reply: by default kept for later
    QString picked;      // every file chooser's answer: empty, none chosen

    Prompts Capture()
    {
        Prompts prompts;
        prompts.show_message = [this](const QString& text) { messages << text; };
        prompts.show_error = [this](const QString& text) { errors << text; };
        prompts.confirm = [this](const QString& text) {
            questions << text;
            return answer;
        };
        prompts.choose = [this](const QString& text, const QString&, const QString&) {
            choices << text;
            return choice;
        };
        prompts.offer = [this](const QString& text, const QString&, const QString&) {
            offers << text;
            return offer;
        };
        prompts.pick_file = [this](const QString&, const QString&, bool) { return picked; };
        return prompts;
    }
};
