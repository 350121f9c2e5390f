// The window's database: another one (Ctrl+O, a dropped file) or the same one read again (F5).

#include "open_database.h"
#include "remembered_state.h"
#include "road_grid.h"
#include "tform1.h"
#include "ui_tform1.h"

#include <QComboBox>
#include <QDropEvent>
#include <QMimeData>
#include <QShortcut>

// Another database comes by Ctrl+O or by a file dropped anywhere on the window, the same one
// again by F5. The fields that take dropped text (the combo boxes, the result box) give a
// dropped file to the window.
void TForm1::SetUpOpeningOtherDatabases()
{
    designed_texts_ = QStringList{ui_->ComboBox1->currentText(), ui_->ComboBox2->currentText()};
    auto* open = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_O), this);
    connect(open, &QShortcut::activated, this, &TForm1::ChooseDatabase);
    auto* reload = new QShortcut(QKeySequence(Qt::Key_F5), this);
    connect(reload, &QShortcut::activated, this, &TForm1::ReloadNetwork);
    setAcceptDrops(true);
    installEventFilter(this);
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
}

void TForm1::ChooseDatabase()
{
    if (const std::optional<QString> path = ChooseRoadDatabaseFile(this))
        emit DatabaseRequested(*path);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return QWidget::eventFilter(watched, event);
    auto* drop = static_cast<QDropEvent*>(event);
    const std::optional<QString> path = DroppedFile(drop->mimeData());
    if (!path)
        return QWidget::eventFilter(watched, event);
    drop->acceptProposedAction();
    // Boxes may follow: not inside the drag's own event loop.
    if (type == QEvent::Drop)
        QMetaObject::invokeMethod(
            this, [this, file = *path] { emit DatabaseRequested(file); }, Qt::QueuedConnection);
    return true;
}

bool TForm1::LetGoOfDatabase(bool reloading)
{
    if (!grid_->MayClose(reloading ? RoadGrid::Leaving::Reload : RoadGrid::Leaving::OpenAnother))
        return false;
    if (database_)
        RememberColumnWidths(*ui_->DBGrid1, database_->path);
    grid_->Close();
    return true;
}
