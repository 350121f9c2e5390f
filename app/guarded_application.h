#pragma once
// An exception that escapes an event handler is reported in an error box and the
// program goes on with the next event, as the window's users are used to.

#include <QApplication>
#include <QString>

#include <functional>

class GuardedApplication : public QApplication {
public:
    GuardedApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // The error box; replaceable for tests.
    std::function<void(const QString&)> report_error;
};
