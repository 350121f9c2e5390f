#include "road_grid.h"

#include "road_table_model.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QScopedValueRollback>
#include <QStyledItemDelegate>
#include <QTableView>

#include <memory>

namespace {

const QString kDeleteQuestion = QStringLiteral("要刪除這一筆資料嗎？");

QString WriteProblem(const QString& database_message)
{
    return QStringLiteral("無法把修改寫入資料表「1」：%1").arg(database_message);
}

// The text a cell shows and edits: every digit that the stored number has, no grouping.
QString CellText(const QVariant& value)
{
    if (value.isNull())
        return QString();
    if (value.typeId() == QMetaType::Double)
        return GridNumberText(value.toDouble());
    return value.toString();
}

}  // namespace

// Every cell is edited as text: a spin box would round a speed to two decimals and could
// not hold an empty value. The model decides whether the text fits the column.
class RoadCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* open_editor() const { return open_editor_; }

    QString displayText(const QVariant& value, const QLocale&) const override { return CellText(value); }
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* editor = new QLineEdit(parent);
        editor->setFrame(false);
        open_editor_ = editor;
        return editor;
    }
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override
    {
        if (editor == open_editor_)
            open_editor_ = nullptr;
        QStyledItemDelegate::destroyEditor(editor, index);
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        static_cast<QLineEdit*>(editor)->setText(CellText(index.data(Qt::EditRole)));
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        model->setData(index, static_cast<QLineEdit*>(editor)->text(), Qt::EditRole);
    }

private:
    mutable QPointer<QWidget> open_editor_;
};

RoadGrid::RoadGrid(QTableView* view, const Prompts* prompts, QObject* parent)
    : QObject(parent), view_(view), prompts_(prompts), delegate_(new RoadCellDelegate(this))
{
    view_->setItemDelegate(delegate_);
    view_->installEventFilter(this);
}

std::optional<QString> RoadGrid::Open(const QSqlDatabase& database)
{
    // QSqlTableModel would fall back to Qt's default connection: never for this grid.
    if (!database.isOpen())
        return QStringLiteral("資料庫沒有開啟");
    auto model = std::make_unique<RoadTableModel>(this, database);
    if (auto problem = model->SelectRoadTable())
        return problem;
    model_ = model.release();
    connect(model_, &RoadTableModel::ValueRefused, this,
            [this](const QString& message) { prompts_->show_error(message); });
    view_->setModel(model_);
    view_->setColumnHidden(model_->RowidColumn(), true);
    connect(view_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &RoadGrid::OnCurrentRowChanged);
    RestorePlace(5, 0, {});  // the loader's reading stopped on the sixth row
    return std::nullopt;
}

void RoadGrid::OnCurrentRowChanged(const QModelIndex& current, const QModelIndex& previous)
{
    if (moving_ || !current.isValid() || !previous.isValid())
        return;
    if (!model_->RowHasChanges(previous.row()))
        return;
    if (model_->IsUntouchedNewRow(previous.row())) {
        model_->revertRow(previous.row());  // new rows sit at the end: `current` keeps its row
        return;
    }
    WriteKeepingPlace(current.row(), current.column());
}

// Keys that end in a write (Insert, Ctrl+Delete, closing) take the cell being typed first.
void RoadGrid::CommitOpenEditor()
{
    if (QWidget* editor = delegate_->open_editor()) {
        emit delegate_->commitData(editor);
        emit delegate_->closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

// Removing a row moves the current cell, and the move must not come back here to drop or
// write the very row Qt is still removing.
void RoadGrid::DropUntouchedNewRows()
{
    const QScopedValueRollback<bool> own_move(moving_, true);
    for (int row = model_->rowCount() - 1; row >= 0 && model_->IsUntouchedNewRow(row); --row)
        model_->revertRow(row);
}

bool RoadGrid::WriteKeepingPlace(int row, int column)
{
    DropUntouchedNewRows();
    QVector<int> widths;
    for (int section = 0; section < model_->columnCount(); ++section)
        widths << view_->horizontalHeader()->sectionSize(section);
    if (auto problem = model_->WritePendingChanges()) {
        prompts_->show_error(WriteProblem(*problem));
        return false;
    }
    RestorePlace(row, column, widths);  // a successful write re-reads the table
    return true;
}

void RoadGrid::RestorePlace(int row, int column, const QVector<int>& widths)
{
    view_->setColumnHidden(model_->RowidColumn(), true);
    for (int section = 0; section < widths.size() && section < model_->columnCount(); ++section)
        view_->horizontalHeader()->resizeSection(section, widths[section]);
    while (model_->rowCount() <= row && model_->canFetchMore())
        model_->fetchMore();
    row = std::min(row, model_->rowCount() - 1);
    if (row < 0)
        return;
    moving_ = true;
    view_->setCurrentIndex(model_->index(row, std::max(column, 0)));
    moving_ = false;
}

// New rows go to the end, where the table's rowid order will put them once written.
void RoadGrid::AppendRow()
{
    CommitOpenEditor();
    const QModelIndex current = view_->currentIndex();
    DropUntouchedNewRows();
    if (model_->isDirty() && !WriteKeepingPlace(current.row(), current.column()))
        return;
    while (model_->canFetchMore())
        model_->fetchMore();
    const int row = model_->rowCount();
    if (!model_->insertRow(row))
        return;
    view_->setCurrentIndex(model_->index(row, std::max(current.column(), 0)));
}

void RoadGrid::DeleteCurrentRow()
{
    CommitOpenEditor();
    const QModelIndex current = view_->currentIndex();
    if (!current.isValid() || !prompts_->confirm(kDeleteQuestion))
        return;
    const int row = current.row();
    if (model_->headerData(row, Qt::Vertical).toString() == QLatin1String("*")) {
        {
            const QScopedValueRollback<bool> own_move(moving_, true);
            model_->removeRow(row);  // never written: nothing to delete in the table
        }
        RestorePlace(row, current.column(), {});
        return;
    }
    if (model_->RowHasChanges(row))
        model_->revertRow(row);  // its unwritten changes go with it
    if (model_->isDirty() && !WriteKeepingPlace(row, current.column()))
        return;
    model_->removeRow(row);
    if (!WriteKeepingPlace(row, current.column()))
        model_->revertRow(row);  // the row is still in the table: show it again
}

bool RoadGrid::IsOnLastRow() const
{
    const QModelIndex current = view_->currentIndex();
    return current.isValid() && current.row() == model_->rowCount() - 1 && !model_->canFetchMore();
}

bool RoadGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != view_ || event->type() != QEvent::KeyPress || !model_)
        return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    if (key->key() == Qt::Key_Insert && modifiers == Qt::NoModifier) {
        AppendRow();
        return true;
    }
    if (key->key() == Qt::Key_Delete && modifiers == Qt::ControlModifier) {
        DeleteCurrentRow();
        return true;
    }
    if (key->key() == Qt::Key_Down && modifiers == Qt::NoModifier && IsOnLastRow()) {
        if (!model_->IsUntouchedNewRow(view_->currentIndex().row()))
            AppendRow();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

bool RoadGrid::MayClose()
{
    if (!model_)
        return true;
    CommitOpenEditor();
    DropUntouchedNewRows();
    const auto problem = model_->WritePendingChanges();
    if (!problem)
        return true;
    return prompts_->confirm(WriteProblem(*problem) +
                             QStringLiteral("\n\n關閉視窗會失去這些修改。仍要關閉嗎？"));
}
