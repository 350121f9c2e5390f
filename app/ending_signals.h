#pragma once
// Ending like a desktop program: SIGTERM (logout, a closed ssh session), SIGHUP and SIGINT, and
// the session manager's request to save, write the grid's edits where they can and journal the
// rest, without any box. The signal handler only writes a byte to a pipe; the event loop reads it.

class QApplication;
class TForm1;

// Installs the handlers for the life of `app`; a signal then ends the program with status 0
// once `form`'s edits are written or journaled. False when the pipe could not be made.
bool EndOnSignals(QApplication& app, TForm1& form);
