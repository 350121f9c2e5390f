/*
 * Wraps Qt's event dispatch so that an exception thrown by a handler goes to report_error and the
 * event counts as not handled.
 */
#include "guarded_application.h"

#include "message_boxes.h"

#include <exception>

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    // The active window is looked up at each error, not at construction.
    report_error = [](const QString& message) {
        MessageBoxPrompts(QApplication::activeWindow()).show_error(message);
    };
}

bool GuardedApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        report_error(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        report_error(QStringLiteral("發生無法辨識的錯誤"));
    }
    return false;
}
