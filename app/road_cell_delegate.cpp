#include "road_cell_delegate.h"

#include "grid_values.h"

#include <QLineEdit>

#include <limits>

namespace {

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

QString RoadCellDelegate::displayText(const QVariant& value, const QLocale&) const
{
    return CellText(value);
}

QWidget* RoadCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                        const QModelIndex&) const
{
    auto* editor = new QLineEdit(parent);
    editor->setFrame(false);
    editor->setMaxLength(std::numeric_limits<int>::max());  // not 32,767: the model says what fits
    open_editor_ = editor;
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
    static_cast<QLineEdit*>(editor)->setText(CellText(index.data(Qt::EditRole)));
}

void RoadCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                    const QModelIndex& index) const
{
    model->setData(index, static_cast<QLineEdit*>(editor)->text(), Qt::EditRole);
}
