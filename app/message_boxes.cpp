#include "message_boxes.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace {

int RunBox(QWidget* parent, QMessageBox::Icon icon, const QString& text, QMessageBox::StandardButtons buttons,
           QMessageBox::StandardButton default_button)
{
    QMessageBox box(icon, QCoreApplication::applicationName(), text, buttons, parent);
    box.setDefaultButton(default_button);
    // Qt's own captions would be English: no translation of Qt ships with the program.
    if (QAbstractButton* ok = box.button(QMessageBox::Ok))
        ok->setText(QStringLiteral("確定"));
    if (QAbstractButton* cancel = box.button(QMessageBox::Cancel))
        cancel->setText(QStringLiteral("取消"));
    return box.exec();
}

int RunChoiceBox(QWidget* parent, const QString& text, const QString& first, const QString& second)
{
    QMessageBox box(QMessageBox::Question, QCoreApplication::applicationName(), text, QMessageBox::NoButton,
                    parent);
    QPushButton* first_button = box.addButton(first, QMessageBox::AcceptRole);
    QPushButton* second_button = box.addButton(second, QMessageBox::RejectRole);
    // Escape or the close button decides nothing: by default Qt would press the reject button.
    box.setEscapeButton(box.addButton(QStringLiteral("稍後再決定"), QMessageBox::ActionRole));
    box.setDefaultButton(first_button);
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
    result.insert(line_end, QLatin1Char('.'));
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
        return RunBox(owner, QMessageBox::Question, text, QMessageBox::Ok | QMessageBox::Cancel,
                      QMessageBox::Ok) == QMessageBox::Ok;
    };
    prompts.choose = [owner](const QString& text, const QString& first, const QString& second) {
        return RunChoiceBox(owner, text, first, second);
    };
    return prompts;
}
