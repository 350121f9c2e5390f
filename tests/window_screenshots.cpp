// Screenshots of the real window for the README and for looking at every text: the worked
// example shown by keys alone, under a light and a dark palette, and on an 800 x 600 screen.
// Run by docs/screenshots.sh (QT_SCALE_FACTOR=2 there gives the high-density shot).
//
//   window_screenshots DATABASE OUTPUT_PREFIX

#include "chinese_ui.h"
#include "grid_cells.h"
#include "guarded_application.h"
#include "message_boxes.h"
#include "small_screen.h"
#include "startup.h"
#include "tform1.h"

#include <QComboBox>
#include <QMessageBox>
#include <QPalette>
#include <QPixmap>
#include <QStyleFactory>
#include <QTest>

#include <cstdio>

namespace {

// What a dark desktop theme hands Qt: the Fusion style's roles in dark colours.
QPalette DarkPalette()
{
    QPalette palette;
    const QColor window(0x2d, 0x2d, 0x2d), base(0x1e, 0x1e, 0x1e), text(0xe8, 0xe8, 0xe8);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, window);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, QColor(0x3a, 0x3a, 0x3a));
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::ToolTipBase, base);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::Highlight, QColor(0x3d, 0x7a, 0xd6));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::PlaceholderText, QColor(0x90, 0x90, 0x90));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, QColor(0x80, 0x80, 0x80));
    palette.setColor(QPalette::Disabled, QPalette::Base, window);
    return palette;
}

void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
}

// The README's example: 中山路 to 仁愛路 by 最佳路徑長度, then 顯示, all by keys.
void ShowWorkedExample(TForm1& form)
{
    form.activateWindow();
    if (!QTest::qWaitForWindowActive(&form))
        std::fputs("window_screenshots: the window did not become active\n", stderr);
    Press(Qt::Key_Down);
    Press(Qt::Key_Tab);
    auto* destination = form.findChild<QComboBox*>(QStringLiteral("ComboBox2"));
    for (int i = 0; i < 10 && destination->currentText() != QStringLiteral("仁愛路"); ++i)
        Press(Qt::Key_Down);
    Press(Qt::Key_Tab);
    Press(Qt::Key_Return);
}

bool Save(QWidget& widget, const QString& path)
{
    QApplication::processEvents();
    if (widget.grab().save(path))
        return true;
    std::fprintf(stderr, "window_screenshots: cannot write %s\n", qPrintable(path));
    return false;
}

bool ShootWindow(const QString& database, const QString& path, const QSize& screen)
{
    auto started = StartRoadfinder(StartupOptions{database});
    if (!std::holds_alternative<std::unique_ptr<Session>>(started))
        return false;
    TForm1& form = *std::get<std::unique_ptr<Session>>(started)->form;
    if (screen.isValid())
        ScrollWhenScreenIsSmaller(form, QRect(QPoint(0, 0), screen));
    form.show();
    if (!WaitForGrid(form))
        return false;
    ShowWorkedExample(form);
    return Save(form, path);
}

// A question as the grid asks it: Qt's translated buttons, the Chinese font, 取消 the default.
bool ShootQuestion(const QString& path)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("roadfinder"),
                    QStringLiteral("要刪除這一筆資料嗎？這個動作無法復原，請確定。"),
                    QMessageBox::Ok | QMessageBox::Cancel);
    box.setDefaultButton(QMessageBox::Cancel);
    box.show();
    return Save(box, path);
}

}  // namespace

int main(int argc, char** argv)
{
    GuardedApplication app(argc, argv);
    if (argc != 3) {
        std::fputs("usage: window_screenshots DATABASE OUTPUT_PREFIX\n", stderr);
        return 2;
    }
    if (!InstallTraditionalChinese(app))
        std::fputs("window_screenshots: Qt's Traditional Chinese translation is missing\n", stderr);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    const QString database = QString::fromLocal8Bit(argv[1]), prefix = QString::fromLocal8Bit(argv[2]);
    bool saved = ShootWindow(database, prefix + "-light.png", QSize());
    saved = ShootQuestion(prefix + "-question.png") && saved;
    saved = ShootWindow(database, prefix + "-800x600.png", QSize(800, 600)) && saved;
    QApplication::setPalette(DarkPalette());
    saved = ShootWindow(database, prefix + "-dark.png", QSize()) && saved;
    return saved ? 0 : 1;
}
