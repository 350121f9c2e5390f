#include "road_cell_delegate.h"

#include "grid_values.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QScopedValueRollback>

#include <limits>

QString CellText(const QVariant& value)
{
    if (value.isNull())
        return QString();
    if (value.typeId() == QMetaType::Double)
        return GridNumberText(value.toDouble());
    return value.toString();
}

QString RoadCellDelegate::displayText(const QVariant& value, const QLocale&) const
{
    return CellText(value);
}

QWidget* RoadCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                        const QModelIndex& index) const
{
    auto* editor = new QLineEdit(parent);
    editor->setFrame(false);
    editor->setMaxLength(std::numeric_limits<int>::max());  // not 32,767: the model says what fits
    open_editor_ = editor;
    // Corrected text is the user's again: it may be taken or closed like any other.
    connect(editor, &QLineEdit::textEdited, editor, [this, editor] {
        if (holding_editor_ == editor)
            holding_editor_ = nullptr;
    });
    if (on_editor_opened)
        on_editor_opened(index);
    return editor;
}

void RoadCellDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const
{
    if (editor == open_editor_)
        open_editor_ = nullptr;
    QStyledItemDelegate::destroyEditor(editor, index);
}

void RoadCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    // A refused text stays as typed; the view asks for the cell's value again on some moves.
    if (editor == holding_editor_)
        return;
    static_cast<QLineEdit*>(editor)->setText(CellText(index.data(Qt::EditRole)));
}

void RoadCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                    const QModelIndex& index) const
{
    holding_editor_ = editor;
    const QVariant before = index.data(Qt::EditRole);
    const bool taken = model->setData(index, static_cast<QLineEdit*>(editor)->text(), Qt::EditRole);
    if (taken)
        holding_editor_ = nullptr;
    if (on_confirmed)
        on_confirmed(index, taken, before);
}

// Enter and Tab take the text and close the editor, as Qt's delegate does, unless the model
// refuses it: then the editor stays open with the text and the focus.
bool RoadCellDelegate::ConfirmKey(QWidget* editor, int key)
{
    emit commitData(editor);
    if (editor == holding_editor_)
        return true;
    QAbstractItemDelegate::EndEditHint hint = QAbstractItemDelegate::SubmitModelCache;
    if (key == Qt::Key_Tab)
        hint = QAbstractItemDelegate::EditNextItem;
    else if (key == Qt::Key_Backtab)
        hint = QAbstractItemDelegate::EditPreviousItem;
    emit closeEditor(editor, hint);
    return true;
}

bool RoadCellDelegate::eventFilter(QObject* object, QEvent* event)
{
    auto* editor = qobject_cast<QWidget*>(object);
    if (!editor)
        return QStyledItemDelegate::eventFilter(object, event);
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab || key == Qt::Key_Backtab)
            return ConfirmKey(editor, key);
        if (key == Qt::Key_Escape)
            holding_editor_ = nullptr;
    }
    // The refusal's box takes the focus for a moment; the editor gets it back when it closes.
    if (event->type() == QEvent::FocusOut && editor == holding_editor_)
        return true;
    return QStyledItemDelegate::eventFilter(object, event);
}
