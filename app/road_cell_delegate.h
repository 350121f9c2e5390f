#pragma once
// How the grid shows and edits a cell. Every cell is edited as text: a spin box would round a
// speed to two decimals and could not hold an empty value. The model decides whether the
// text fits the column; the editor never cuts what is typed or pasted.

#include <QPointer>
#include <QStyledItemDelegate>

class RoadCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The editor open now, if any.
    QWidget* open_editor() const { return open_editor_; }

    QString displayText(const QVariant& value, const QLocale& locale) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    mutable QPointer<QWidget> open_editor_;
};
