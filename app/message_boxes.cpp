#include "message_boxes.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include <algorithm>

namespace {

int RunBox(QWidget* parent, QMessageBox::Icon icon, const QString& text, QMessageBox::StandardButtons buttons,
           QMessageBox::StandardButton default_button)
{
    QMessageBox box(icon, QCoreApplication::applicationName(), text, buttons, parent);
    box.setDefaultButton(default_button);  // the buttons' captions come from Qt's own translation
    return box.exec();
}

// A line with any CJK character is a Chinese sentence, even when it ends in a file name;
// messages of the database drivers are English.
bool IsChinese(const QString& line)
{
    return std::any_of(line.begin(), line.end(), [](QChar c) {
        return c.script() == QChar::Script_Han || (c.unicode() >= 0x3000 && c.unicode() <= 0x303f) ||
               (c.unicode() >= 0xff00 && c.unicode() <= 0xffef);
    });
}

int RunChoiceBox(QWidget* parent, const QString& text, const QString& first, const QString& second,
                 bool first_is_default)
{
    QMessageBox box(QMessageBox::Question, QCoreApplication::applicationName(), text, QMessageBox::NoButton,
                    parent);
    QPushButton* first_button = box.addButton(first, QMessageBox::AcceptRole);
    QPushButton* second_button = box.addButton(second, QMessageBox::RejectRole);
    // Escape or the close button decides nothing: by default Qt would press the reject button.
    QPushButton* later = box.addButton(QStringLiteral("稍後再決定"), QMessageBox::ActionRole);
    box.setEscapeButton(later);
    box.setDefaultButton(first_is_default ? first_button : later);
    box.exec();
    if (box.clickedButton() == first_button)
        return 0;
    return box.clickedButton() == second_button ? 1 : -1;
}

}  // namespace

QString WithFullStop(const QString& text)
{
    qsizetype line_end = text.indexOf(QLatin1Char('\n'));
    if (line_end < 0)
        line_end = text.size();
    if (line_end == 0 || text.at(line_end - 1) <= QLatin1Char('.'))
        return text;
    // A Chinese sentence already ended by its own full stop does not get a second one.
    if (QStringLiteral("。！？").contains(text.at(line_end - 1)))
        return text;
    QString result = text;
    result.insert(line_end, IsChinese(text.left(line_end)) ? QStringLiteral("。") : QStringLiteral("."));
    return result;
}

Prompts MessageBoxPrompts(QWidget* parent)
{
    // The owner may go away before the last box (a box raised while the window closes).
    QPointer<QWidget> owner(parent);
    Prompts prompts;
    prompts.show_message = [owner](const QString& text) {
        RunBox(owner, QMessageBox::Information, text, QMessageBox::Ok, QMessageBox::Ok);
    };
    prompts.show_error = [owner](const QString& text) {
        RunBox(owner, QMessageBox::Critical, WithFullStop(text), QMessageBox::Ok, QMessageBox::Ok);
    };
    prompts.confirm = [owner](const QString& text) {
        // Enter must not destroy: the question's default answer is 取消.
        return RunBox(owner, QMessageBox::Question, text, QMessageBox::Ok | QMessageBox::Cancel,
                      QMessageBox::Cancel) == QMessageBox::Ok;
    };
    prompts.choose = [owner](const QString& text, const QString& first, const QString& second) {
        return RunChoiceBox(owner, text, first, second, false);
    };
    prompts.offer = [owner](const QString& text, const QString& first, const QString& second) {
        return RunChoiceBox(owner, text, first, second, true);
    };
    prompts.pick_file = [owner](const QString& caption, const QString& filter, bool saving) {
        // Qt's own dialog, as for opening a database: the same in every desktop, in Chinese.
        const auto options = QFileDialog::DontUseNativeDialog;
        return saving ? QFileDialog::getSaveFileName(owner, caption, QString(), filter, nullptr, options)
                      : QFileDialog::getOpenFileName(owner, caption, QString(), filter, nullptr, options);
    };
    return prompts;
}
