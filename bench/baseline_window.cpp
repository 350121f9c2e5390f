// SPDX-License-Identifier: MIT
// The least a window start can cost: an empty window of the form's size, shown, and the
// program ended on the first event-loop turn, as roadfinder does with ROADFINDER_QUIT_AFTER_SHOW=1.
// With --chinese the window holds one label of Chinese text at the form's size: the floor for
// any window that shows Traditional Chinese (fontconfig, FreeType, a CJK font).

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include <cstring>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(948, 563);  // TForm1's client size in tform1.ui
    if (argc > 1 && std::strcmp(argv[1], "--chinese") == 0) {
        auto* label = new QLabel(QStringLiteral("起點 目的地 顯示 清除"), &window);
        label->setFont(QFont(QStringLiteral("Noto Sans CJK TC"), 8));  // the form's size, a common CJK font
    }
    window.show();
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    return app.exec();
}
