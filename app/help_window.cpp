/*
 * Builds and shows the help window and the About box. ShowHelpWindow makes one dialog for each
 * owner and brings the same one back on later calls, since closing only hides it. The About box,
 * opened from a button in that dialog or directly, is made anew each time and deletes itself when
 * closed.
 */
#include "help_window.h"

#include "library_versions.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

// Set on the dialog and searched for by ShowHelpWindow: if the two differed, each call would build
// another window.
const QString kHelpWindowName = QStringLiteral("HelpWindow");

// Put together at each call, so a libpq loaded since the last time appears with its version.
QString AboutText()
{
    QString text = QStringLiteral(
                       "roadfinder %1\n道路路徑搜尋：在六條道路的路網中找出路徑。\n\n"
                       "授權：MIT 授權條款\n\n使用中的程式庫：\n")
                       .arg(QStringLiteral(ROADFINDER_VERSION));
    for (const LibraryVersion& library : LibraryVersionsInUse())
        text += QStringLiteral("%1 %2（%3）\n").arg(library.library, library.version, library.source);
    return text;
}

QDialog* MakeHelpWindow(QWidget* owner)
{
    auto* window = new QDialog(owner);
    window->setObjectName(kHelpWindowName);
    window->setWindowTitle(QStringLiteral("roadfinder 說明"));
    window->setAccessibleName(QStringLiteral("roadfinder 說明"));
    window->resize(620, 560);
    auto* text = new QTextBrowser(window);
    text->setObjectName(QStringLiteral("HelpText"));
    text->setAccessibleName(QStringLiteral("說明內容"));
    text->setOpenExternalLinks(false);
    // The form's font is 8 points, too small for reading pages of text.
    QFont font = text->font();
    font.setPointSize(11);
    text->setFont(font);
    text->setHtml(QString::fromUtf8(HelpHtml()));
    auto* buttons = new QDialogButtonBox(window);
    QPushButton* about =
        buttons->addButton(QStringLiteral("關於 roadfinder(&A)"), QDialogButtonBox::ActionRole);
    about->setObjectName(QStringLiteral("AboutButton"));
    about->setAccessibleName(QStringLiteral("關於 roadfinder"));
    // In a QDialog push buttons are autoDefault, so Enter pressed in the text could otherwise open
    // the About box.
    about->setAutoDefault(false);
    QPushButton* close = buttons->addButton(QStringLiteral("關閉"), QDialogButtonBox::RejectRole);
    close->setAccessibleName(QStringLiteral("關閉說明"));
    QObject::connect(about, &QPushButton::clicked, window, [window] { ShowAboutBox(window); });
    // The close button has the reject role, so it ends in QDialog::reject, as Esc does.
    QObject::connect(buttons, &QDialogButtonBox::rejected, window, &QDialog::reject);
    auto* layout = new QVBoxLayout(window);
    layout->addWidget(text);
    layout->addWidget(buttons);
    return window;
}

}  // namespace

void ShowHelpWindow(QWidget* owner)
{
    // Only direct children are searched, so a help window that belongs to some inner widget is not
    // taken for this owner's.
    auto* window = owner->findChild<QDialog*>(kHelpWindowName, Qt::FindDirectChildrenOnly);
    if (window == nullptr)
        window = MakeHelpWindow(owner);
    window->show();
    window->raise();
    window->activateWindow();
    // With the focus in the text, the arrow and page keys scroll at once.
    window->findChild<QTextBrowser*>()->setFocus();
}

void ShowAboutBox(QWidget* owner)
{
    auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("關於 roadfinder"), AboutText(),
                                QMessageBox::Ok, owner);
    box->setObjectName(QStringLiteral("AboutBox"));
    box->setAccessibleName(QStringLiteral("關於 roadfinder"));
    // open() returns while the box is still showing, so the box lives on the heap and frees itself
    // on closing.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}
