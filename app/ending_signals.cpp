#include "ending_signals.h"

#include "tform1.h"

#include <QApplication>
#include <QSessionManager>
#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>
#include <atomic>
#include <csignal>

namespace {

// The pipe's write end: the one thing a signal handler may touch, set once before it is installed.
std::atomic<int>& SignalPipe()
{
    static std::atomic<int> write_end{-1};
    return write_end;
}

void OnSignal(int number)
{
    const int saved_errno = errno;
    const char byte = char(number);
    [[maybe_unused]] const ssize_t written = ::write(SignalPipe().load(), &byte, 1);
    errno = saved_errno;
}

}  // namespace

bool EndOnSignals(QApplication& app, TForm1& form)
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    SignalPipe().store(ends[1]);
    auto* notifier = new QSocketNotifier(ends[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &form, [&app, &form, notifier] {
        char byte = 0;
        while (::read(int(notifier->socket()), &byte, 1) == 1) {
        }
        form.WriteOrJournalEdits();
        app.exit(0);
    });
    // Logging out: what can be written is written, the rest is in the journal before the
    // session ends the program.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &form,
                     [&form](QSessionManager&) { form.WriteOrJournalEdits(); });
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : {SIGTERM, SIGHUP, SIGINT})
        ::sigaction(number, &action, nullptr);
    return true;
}
