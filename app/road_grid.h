#pragma once
// DBGrid1's behaviour over the road table: writes a row's changes when the row is left,
// inserts rows (Insert, Down past the last row) and deletes them (Ctrl+Delete) after a
// question. Every write is one transaction; a failed one keeps the edit in the grid.

#include "message_boxes.h"

#include <QObject>
#include <QVector>

#include <optional>

class QModelIndex;
class QSqlDatabase;
class QTableView;
class RoadCellDelegate;
class RoadTableModel;

class RoadGrid : public QObject {
    Q_OBJECT
public:
    // `prompts` belongs to the window and outlives the grid.
    RoadGrid(QTableView* view, const Prompts* prompts, QObject* parent);

    // Shows table "1" of `database` with its sixth row current; the database's message
    // when the table cannot be read (the grid then stays empty).
    std::optional<QString> Open(const QSqlDatabase& database);

    // Writes what is pending before the window closes. When that fails the user decides:
    // true closes anyway, false keeps the window open.
    bool MayClose();

    RoadTableModel* Model() const { return model_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnCurrentRowChanged(const QModelIndex& current, const QModelIndex& previous);
    void CommitOpenEditor();
    void DropUntouchedNewRows();
    bool WriteKeepingPlace(int row, int column);
    void RestorePlace(int row, int column, const QVector<int>& widths);
    void AppendRow();
    void DeleteCurrentRow();
    bool IsOnLastRow() const;

    QTableView* view_;
    const Prompts* prompts_;
    RoadCellDelegate* delegate_;
    RoadTableModel* model_ = nullptr;
    bool moving_ = false;  // the grid itself moves the current cell
};
