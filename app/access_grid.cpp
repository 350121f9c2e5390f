/*
 * Puts an Access table into a QTableView for viewing and answers attempts to edit it with a
 * message. Open loads the model, gives it to the view and makes this object the event filter of
 * both the view, which gets the keys, and its viewport, which gets the mouse. From then on
 * eventFilter asks IsChangeAttempt about their events, swallows a match and passes the rest on.
 */
#include "access_grid.h"

#include "access_table_model.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTableView>

#include <memory>

AccessGrid::AccessGrid(QTableView* view, const Prompts* prompts, QObject* parent)
    : QObject(parent), view_(view), prompts_(prompts)
{
}

QString AccessGrid::ReadOnlyMessage(const QString& path)
{
    const QFileInfo file(path);
    const QString copy =
        QDir::toNativeSeparators(file.dir().filePath(file.completeBaseName() + "-sqlite.mdb"));
    // Both strings are filled in by one arg call, so a "%2" inside the first path stays as it is.
    return QStringLiteral(
               "Access 檔案「%1」以唯讀方式開啟，表格裡的資料不能修改、新增或刪除。\n\n"
               "要修改資料，請先轉成可編輯的 SQLite 檔：\n"
               "roadfinder-cli --db \"%1\" convert \"%2\"\n"
               "然後用 roadfinder --db \"%2\" 開啟新檔。")
        .arg(QDir::toNativeSeparators(file.absoluteFilePath()), copy);
}

std::optional<QString> AccessGrid::Open(const QString& path)
{
    // On failure the unique_ptr deletes the model and the view keeps what it had.
    auto model = std::make_unique<AccessTableModel>(this, path);
    if (auto problem = model->Load())
        return problem;
    model_ = model.release();
    connect(model_, &AccessTableModel::ReadFailed, this,
            [this](const QString& message) { prompts_->show_error(message); });
    view_->setModel(model_);
    viewport_ = view_->viewport();
    view_->installEventFilter(this);
    viewport_->installEventFilter(this);
    // With three rows the index is min(5, 2) = 2; an empty table would give -1.
    if (model_->rowCount() > 0)  // the loader's reading stopped on the sixth row
        view_->setCurrentIndex(model_->index(std::min(5, model_->rowCount() - 1), 0));
    return std::nullopt;
}

bool AccessGrid::IsChangeAttempt(const QEvent* event) const
{
    if (event->type() == QEvent::MouseButtonDblClick)
        return true;
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    // Shift and the keypad flag are dropped so that capitals and keypad digits count as typing.
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    const QModelIndex current = view_->currentIndex();
    // While more rows can be fetched, Down must go on scrolling.
    const bool on_last_row =
        current.isValid() && current.row() == model_->rowCount() - 1 && !model_->canFetchMore();
    switch (key->key()) {
    case Qt::Key_F2:
    case Qt::Key_Insert: return true;
    case Qt::Key_Delete: return modifiers == Qt::ControlModifier;
    case Qt::Key_Down: return modifiers == Qt::NoModifier && on_last_row;
    // Enter, Tab and Esc carry control characters, which are not printable, so they pass.
    default: return modifiers == Qt::NoModifier && !key->text().isEmpty() && key->text().at(0).isPrint();
    }
}

bool AccessGrid::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == view_ || watched == viewport_) && model_ && IsChangeAttempt(event)) {
        prompts_->show_message(ReadOnlyMessage(model_->Path()));
        return true;
    }
    return QObject::eventFilter(watched, event);
}
