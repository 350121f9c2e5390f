// The real window in a process of its own, ended by a signal: it opens PATH, types VALUE into
// the sixth row's vw and confirms it with Enter (the row stays current) and prints "typed";
// after a line on stdin (the test has taken a lock meanwhile) with `leave` it also leaves the
// row, then prints "ready" and runs until a signal ends it. Boxes go to stderr, or with
// `leave-with-boxes` are the real ones, left open.

#include "ending_signals.h"
#include "grid_cells.h"
#include "startup.h"
#include "tform1.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <iostream>
#include <string>

// A test helper: an exception ending it fails the test, which is all that is wanted.
int main(int argc, char** argv)  // NOLINT(bugprone-exception-escape)
{
    QApplication app(argc, argv);
    if (argc < 3)
        return 2;
    const bool leave = argc > 3 && QByteArray(argv[3]).startsWith("leave");
    const bool real_boxes = argc > 3 && QByteArray(argv[3]) == "leave-with-boxes";
    Prompts prompts;
    prompts.show_message =
        prompts.show_error = [](const QString& text) { std::cerr << text.toStdString() << '\n'; };
    prompts.confirm = [](const QString&) { return false; };
    prompts.choose = prompts.offer = [](const QString&, const QString&, const QString&) { return -1; };
    auto started = StartRoadfinder(StartupOptions{QString::fromLocal8Bit(argv[1])},
                                   real_boxes ? std::nullopt : std::optional<Prompts>(prompts));
    if (!std::holds_alternative<std::unique_ptr<Session>>(started))
        return 3;
    auto& session = std::get<std::unique_ptr<Session>>(started);
    if (!EndOnSignals(app, *session->form))
        return 4;
    session->form->show();
    if (!WaitForGrid(*session->form))
        return 5;
    auto* view = session->form->findChild<QTableView*>(QStringLiteral("DBGrid1"));
    QLineEdit* editor = EditCell(view, Cell(view, 5, "vw"), QString::fromLocal8Bit(argv[2]));
    if (!editor)
        return 6;
    QTest::keyClick(editor, Qt::Key_Return);
    std::printf("typed\n");
    std::fflush(stdout);
    std::string line;
    std::getline(std::cin, line);
    if (leave)
        view->setCurrentIndex(Cell(view, 4, "vw"));
    // Says on stderr when a real box is open, so that the test signals it under the box.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&watch] {
        if (QApplication::activeModalWidget()) {
            std::cerr << "box open" << std::endl;
            watch.stop();
        }
    });
    if (real_boxes)
        watch.start(50);
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}
