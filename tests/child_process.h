#pragma once
// Waiting for a program the test started: one that hangs fails the test instead of holding it.

#include <QProcess>
#include <QString>

// Waits up to `timeout_ms` for `process` to end. One that did not start, or did not end in
// time (it is killed), ends the test with a message naming the command.
inline void FinishOrFail(QProcess& process, int timeout_ms)
{
    if (process.waitForFinished(timeout_ms))
        return;
    const QString command = process.program() + QLatin1Char(' ') + process.arguments().join(QLatin1Char(' '));
    if (process.state() == QProcess::NotRunning)
        qFatal("%s: did not run: %s", qPrintable(command), qPrintable(process.errorString()));
    process.kill();
    process.waitForFinished(5000);
    qFatal("%s: still running after %d ms; killed", qPrintable(command), timeout_ms);
}
