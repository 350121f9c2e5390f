#pragma once
// Reaching the window's grid cells as a user does: by row and column title, typing into the
// cell's editor.

#include <QAbstractItemModel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

// The window fills its grid on the event-loop turn after it is first on screen: waits for that.
inline bool WaitForGrid(const QWidget& form)
{
    const auto* view = form.findChild<QTableView*>(QStringLiteral("DBGrid1"));
    return view && QTest::qWaitFor([view] { return view->model() != nullptr; });
}

// The cell of `row` under the column titled `column`; invalid when there is no such column.
inline QModelIndex Cell(const QTableView* view, int row, const char* column)
{
    const QAbstractItemModel* model = view->model();
    for (int section = 0; section < model->columnCount(); ++section) {
        if (model->headerData(section, Qt::Horizontal).toString() == QLatin1String(column))
            return model->index(row, section);
    }
    return QModelIndex();
}

// Opens the cell's editor and types `text` into it; the editor stays open.
inline QLineEdit* EditCell(QTableView* view, const QModelIndex& index, const QString& text)
{
    view->setFocus();
    view->setCurrentIndex(index);
    view->edit(index);
    QLineEdit* editor = nullptr;  // closed editors linger, hidden, until deleted later
    for (QLineEdit* candidate : view->viewport()->findChildren<QLineEdit*>()) {
        if (!candidate->isHidden())
            editor = candidate;
    }
    if (editor) {
        editor->selectAll();
        QTest::keyClicks(editor, text);
    }
    return editor;
}
