#pragma once
// How the grid shows and edits a cell. Every cell is edited as text: a spin box would round a
// speed to two decimals and could not hold an empty value. The model decides whether the
// text fits the column; the editor never cuts what is typed or pasted, and text the model
// refuses stays in the open editor, to be corrected or cancelled with Escape.

#include <QPointer>
#include <QStyledItemDelegate>

#include <functional>

// The text a cell shows and edits, and copies to the clipboard: every digit the stored number
// has, the system's decimal separator, no grouping; empty for NULL.
QString CellText(const QVariant& value);

class RoadCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The editor open now, if any.
    QWidget* open_editor() const { return open_editor_; }

    // Told when an editor opens on a cell, and when its text is taken (true) or refused (false);
    // `before` is what the cell held until then.
    std::function<void(const QModelIndex&)> on_editor_opened;
    std::function<void(const QModelIndex&, bool taken, const QVariant& before)> on_confirmed;

    QString displayText(const QVariant& value, const QLocale& locale) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    bool ConfirmKey(QWidget* editor, int key);

    mutable QPointer<QWidget> open_editor_;
    // The editor whose text is being taken, or whose text was refused and not yet changed:
    // losing the focus to the refusal's box must neither take it again nor close it.
    mutable QPointer<QWidget> holding_editor_;
};
