#pragma once
// The road table "1" as an editable model for the window's grid.
// Qt Core + Sql only: the grid's keys, confirmations and messages live in the window.

#include <QSqlTableModel>
#include <QString>
#include <QVariant>
#include <QVector>

#include <optional>
#include <variant>

// SQLite's type affinity, decided by the column's declared type.
enum class ColumnAffinity { Integer, Real, Numeric, Text, Blob };

ColumnAffinity AffinityOfDeclaredType(const QString& declared_type);

// How a grid shows a stored number: every digit it has, the system's separator, no grouping.
QString GridNumberText(double value);

// The value to store for `value` typed into column `column`, or the sentence that says
// why it does not fit. Empty text in a non-text column stores NULL.
std::variant<QVariant, QString> FitValueToColumn(ColumnAffinity affinity, const QString& column,
                                                 const QVariant& value);

// Every field of table "1" in the table's order, plus the row's rowid as a last, read-only
// column. Updates and deletes find their row by rowid alone, so identical rows stay apart.
// Changes are held until WritePendingChanges.
class RoadTableModel : public QSqlTableModel {
    Q_OBJECT
public:
    RoadTableModel(QObject* parent, const QSqlDatabase& database);

    // Sets the model on table "1" and reads it; the database's message on failure.
    std::optional<QString> SelectRoadTable();

    // Writes every pending change in one transaction; on failure it is rolled back, the
    // changes stay pending and the database's message is returned.
    std::optional<QString> WritePendingChanges();

    int RowidColumn() const;
    bool RowHasChanges(int row) const;
    // A row inserted in the grid that nobody has typed into yet.
    bool IsUntouchedNewRow(int row) const;

    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    // A typed value did not fit its column and was not taken; the text says why.
    void ValueRefused(const QString& message);

protected:
    QString selectStatement() const override;
    QString orderByClause() const override;

private:
    std::optional<QString> ReadAffinities();

    QString rowid_name_ = QStringLiteral("rowid");
    QVector<ColumnAffinity> affinities_;  // by column of the table
};
