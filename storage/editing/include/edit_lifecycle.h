#pragma once
// One edit's life from the keystroke to the disk: cell edits, new rows and deletes all move
// through the same states, and only the events below move them. The grid and the boxes ask
// this module what to show and what to keep; they never decide a state themselves.
// Qt Core only: no widgets, no SQL.

#include <QString>

#include <optional>

enum class EditState {
    Editing,    // in the cell's editor, not yet confirmed
    Confirmed,  // taken by the grid, to be written when the row is left
    Writing,    // a write is under way
    Written,    // stored: the edit is over
    Waiting,    // a lock, an absent server or a failed write: the retry timer writes it later
    Conflict,   // the stored row changed, is another road now, or was deleted: the user decides
    Refused,    // the column cannot hold the typed value: the text stays in the editor
    GivenUp,    // the user gave it up by an explicit answer (or Escape before confirming)
};

// Why an edit waits or conflicts; None in the other states.
enum class EditFault {
    None,
    Lock,         // another program holds the file's write lock
    ServerAway,   // the server does not answer
    WriteFailed,  // the write failed for another reason (a read-only or vanished file)
    Changed,      // another program changed the row since it was read
    AnotherRoad,  // the row's identity no longer names the road the user saw
    Deleted,      // another program deleted the row
    BadValue,     // the column cannot hold the typed value
};

enum class EditEvent {
    Confirm,              // Enter, Tab, leaving the cell or the row: the editor's text is taken
    ValueRefused,         // the model refused the confirmed text
    Cancel,               // Escape in the editor: nothing of it is kept
    WriteStarted,         // the grid starts the row's write
    WroteIt,              // the write's outcome: stored
    MetLock,              // ... another program's lock
    ServerGone,           // ... the server did not answer
    WriteFailed,          // ... failed otherwise
    FoundChanged,         // ... the row was changed by another program
    FoundAnotherRoad,     // ... the row is another road now
    FoundDeleted,         // ... the row is gone
    AnswerKeepMine,       // the user's answer: write my value over the changed row
    AnswerTakeStored,     // ... use what is stored: my value goes
    AnswerAddAsNew,       // ... add my row as a new row (deleted or another road)
    AnswerGiveUp,         // ... give my edit up
    AnswerLater,          // ... the box was closed without an answer: keep everything as it is
    RetryTick,            // the retry timer fired
    Journaled,            // the journal on disk now holds what this state needs
    RestoredFromJournal,  // a fresh edit that comes back from the journal of an earlier run
    TakeBack,             // undo took one unwritten value of the row back; others are left to write
    TakeBackLast,         // undo took the row's last unwritten value back: nothing is left to write
};
// A value that undo, redo or a paste puts into a cell is confirmed as a typed one is (Confirm),
// and written, retried and asked about the same way.

struct Edit {
    EditState state = EditState::Editing;
    EditFault fault = EditFault::None;
    bool journaled = false;  // the journal on disk holds this edit
};

// The edit after `event`, or nothing when the event makes no sense in its state (the caller
// keeps the edit as it is).
[[nodiscard]] std::optional<Edit> NextEditOrRefuse(const Edit& edit, EditEvent event);

// What the grid shows beside an edit's row: the ！ mark and the tooltip's reason.
struct EditMark {
    bool marked = false;
    QString reason;
};
EditMark MarkOf(const Edit& edit);

// What the journal must do for this edit now.
enum class JournalNeed { Nothing, Write, Remove };
JournalNeed JournalNeedOf(const Edit& edit);

// The states the retry timer writes again by itself.
bool IsRetriedByTimer(const Edit& edit);
// Written or given up: nothing more happens to it.
bool IsOver(const Edit& edit);
