#pragma once
// DBGrid1 over an Access file: the table shown read-only, fetched as the user scrolls.
// Every attempt to change it (typing, F2, a double click, Insert, Ctrl+Delete, Down past
// the last row) explains why not and how to get an editable copy.

#include "message_boxes.h"

#include <QObject>

#include <optional>

class AccessTableModel;
class QTableView;

class AccessGrid : public QObject {
    Q_OBJECT
public:
    // `prompts` belongs to the window and outlives the grid.
    AccessGrid(QTableView* view, const Prompts* prompts, QObject* parent);

    // Shows table "1" of the Access file at `path` with its sixth row current; the reason
    // when the table cannot be read.
    std::optional<QString> Open(const QString& path);

    // The message shown for a change: read-only, and how to convert the file.
    static QString ReadOnlyMessage(const QString& path);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool IsChangeAttempt(const QEvent* event) const;

    QTableView* view_;
    QObject* viewport_ = nullptr;  // kept: asking the view for it while it dies is not safe
    const Prompts* prompts_;
    AccessTableModel* model_ = nullptr;
};
