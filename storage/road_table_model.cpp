/*
 * Backs an editable grid with one SQLite table through QSqlTableModel, finding each row by its
 * rowid. SelectRoadTable has to run first: it reads the column affinities and picks the rowid name
 * that the key, the SELECT and the ORDER BY then share. The rowid is read as one extra column
 * behind the table's own, so a column number at or past the size of affinities_ means "not a table
 * column". Typed values are fitted to the column's affinity in setData, wait in the model's cache,
 * and reach the file in the single transaction of WritePendingChanges.
 */
#include "road_table_model.h"

#include <QLocale>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cmath>

namespace {

const QString kRoadTable = QStringLiteral("1");

// Typed numbers use "." or the system's own decimal separator.
std::optional<double> ParseNumber(const QString& text)
{
    bool ok = false;
    // The C locale goes first so that "1.234" is 1.234 even on a system where "." groups
    // thousands.
    double value = QLocale::c().toDouble(text, &ok);
    if (!ok)
        value = QLocale::system().toDouble(text, &ok);
    // "inf" and "nan" can parse successfully, hence the separate test for a finite value.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString AsTypedText(const QVariant& value)
{
    // The shortest digits that read back as the same double, so going through text loses nothing.
    if (value.typeId() == QMetaType::Double)
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    return value.toString();
}

std::variant<QVariant, QString> FitInteger(const QString& column, const QString& text)
{
    bool ok = false;
    // Whole numbers skip the double, which is exact only up to 2^53: 9007199254740993 would come
    // back as 9007199254740992.
    const qlonglong whole = text.toLongLong(&ok);
    if (ok)
        return QVariant(whole);
    const std::optional<double> number = ParseNumber(text);
    if (!number)
        return QStringLiteral("欄位「%1」只能存放整數，「%2」不是數字").arg(column, text);
    // 2^63 is exactly representable; anything at or beyond it does not fit a qlonglong.
    if (*number != std::trunc(*number) || std::fabs(*number) >= 9223372036854775808.0)
        return QStringLiteral("欄位「%1」只能存放整數，「%2」不是整數").arg(column, text);
    // The cast is exact here: "1e3" arrives as 1000.0 and is stored as 1000, while "2.5" and
    // "1e19" were refused above.
    return QVariant(qlonglong(*number));
}

std::variant<QVariant, QString> FitNumber(ColumnAffinity affinity, const QString& column, const QString& text)
{
    bool ok = false;
    const qlonglong whole = text.toLongLong(&ok);
    // "5" stays an integer in a Numeric column but becomes 5.0 in a Real one.
    if (ok && affinity == ColumnAffinity::Numeric)
        return QVariant(whole);
    const std::optional<double> number = ParseNumber(text);
    if (!number)
        return QStringLiteral("欄位「%1」只能存放數字，「%2」不是數字").arg(column, text);
    return QVariant(*number);
}

}  // namespace

QString GridNumberText(double value)
{
    QLocale locale = QLocale::system();
    // Without group separators the text can be typed back into a cell and parsed by ParseNumber.
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'g', QLocale::FloatingPointShortest);
}

// SQLite's own rules, in its order (datatype3.html, "Determination of column affinity").
ColumnAffinity AffinityOfDeclaredType(const QString& declared_type)
{
    const QString type = declared_type.toUpper();
    // The first match wins, so the order matters: "FLOATING POINT" contains both "INT" and "FLOA"
    // and gives Integer.
    if (type.contains(QLatin1String("INT")))
        return ColumnAffinity::Integer;
    if (type.contains(QLatin1String("CHAR")) || type.contains(QLatin1String("CLOB")) ||
        type.contains(QLatin1String("TEXT")))
        return ColumnAffinity::Text;
    if (type.contains(QLatin1String("BLOB")) || type.trimmed().isEmpty())
        return ColumnAffinity::Blob;
    if (type.contains(QLatin1String("REAL")) || type.contains(QLatin1String("FLOA")) ||
        type.contains(QLatin1String("DOUB")))
        return ColumnAffinity::Real;
    return ColumnAffinity::Numeric;
}

// Returns either the value to store or, as a QString, the message that refuses it.
std::variant<QVariant, QString> FitValueToColumn(ColumnAffinity affinity, const QString& column,
                                                 const QVariant& value)
{
    if (value.isNull())
        return QVariant();
    if (affinity == ColumnAffinity::Blob)
        return value;
    const QString text = AsTypedText(value);
    // Text is wrapped in a QVariant because a bare QString would be taken for a refusal. Blanks
    // are kept here, whereas the numeric affinities below trim them and store NULL for an empty
    // cell.
    if (affinity == ColumnAffinity::Text)
        return QVariant(text);
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QVariant();
    if (affinity == ColumnAffinity::Integer)
        return FitInteger(column, trimmed);
    return FitNumber(affinity, column, trimmed);
}

RoadTableModel::RoadTableModel(QObject* parent, const QSqlDatabase& database)
    : QSqlTableModel(parent, database)
{
    // Edits stay cached until submitAll, which lets WritePendingChanges put its own transaction
    // around them.
    setEditStrategy(QSqlTableModel::OnManualSubmit);
}

std::optional<QString> RoadTableModel::ReadAffinities()
{
    QSqlQuery query(database());
    if (!query.exec(QStringLiteral("PRAGMA table_info(\"1\")")))
        return query.lastError().text();
    QVector<QString> names;
    QVector<ColumnAffinity> affinities;
    // Affinities are collected in table order, so a model column number indexes them directly.
    while (query.next()) {
        names << query.value(1).toString();
        affinities << AffinityOfDeclaredType(query.value(2).toString());
    }
    // rowid has two other names for a table that gives "rowid" to a column of its own.
    for (const char* alias : {"rowid", "_rowid_", "oid"}) {
        rowid_name_ = QLatin1String(alias);
        // SQLite ignores case in column names, so a column "RowID" hides the first alias and the
        // loop moves on to "_rowid_".
        if (!names.contains(rowid_name_, Qt::CaseInsensitive))
            break;
    }
    affinities_ = affinities;
    return std::nullopt;
}

std::optional<QString> RoadTableModel::SelectRoadTable()
{
    setTable(kRoadTable);
    if (lastError().isValid())
        return lastError().text();
    if (auto problem = ReadAffinities())
        return problem;
    // Set after setTable, which installs the table's declared key, and before select. With the
    // rowid as key, updates and deletes address exactly one row.
    QSqlIndex key;
    key.append(QSqlField(rowid_name_, QMetaType(QMetaType::LongLong), kRoadTable));
    setPrimaryKey(key);
    if (!select())
        return lastError().text();
    return std::nullopt;
}

// BEGIN EXCLUSIVE takes the write lock before anything is written, so that a file locked
// by another program fails here (nothing done) and not at COMMIT after the model re-read.
std::optional<QString> RoadTableModel::WritePendingChanges()
{
    if (!isDirty())
        return std::nullopt;
    QSqlDatabase db = database();
    QSqlQuery begin(db);
    // Run as a statement because QSqlDatabase::transaction() issues a plain BEGIN, which takes no
    // lock yet.
    if (!begin.exec(QStringLiteral("BEGIN EXCLUSIVE")))
        return begin.lastError().text();
    if (!submitAll()) {
        const QString message = lastError().text();
        db.rollback();
        return message;
    }
    if (!db.commit()) {
        // Read before the rollback, whose own failure would replace the connection's last error.
        const QString message = db.lastError().text();
        db.rollback();
        return message;
    }
    return std::nullopt;
}

int RoadTableModel::RowidColumn() const
{
    return fieldIndex(rowid_name_);
}

bool RoadTableModel::RowHasChanges(int row) const
{
    for (int column = 0; column < columnCount(); ++column) {
        if (isDirty(index(row, column)))
            return true;
    }
    return false;
}

bool RoadTableModel::IsUntouchedNewRow(int row) const
{
    // QSqlTableModel heads an inserted, not yet submitted row with "*". A cell filled and then
    // cleared to NULL counts as untouched again.
    if (headerData(row, Qt::Vertical).toString() != QLatin1String("*"))
        return false;
    for (int column = 0; column < columnCount(); ++column) {
        if (!data(index(row, column)).isNull())
            return false;
    }
    return true;
}

bool RoadTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Other roles and the rowid column have no affinity to fit and go straight to the base class.
    if (role != Qt::EditRole || !index.isValid() || index.column() >= affinities_.size())
        return QSqlTableModel::setData(index, value, role);
    const QString column = headerData(index.column(), Qt::Horizontal).toString();
    auto fitted = FitValueToColumn(affinities_[index.column()], column, value);
    if (auto* refusal = std::get_if<QString>(&fitted)) {
        // The cell keeps its earlier value; the signal carries the reason to whoever shows it.
        emit ValueRefused(*refusal);
        return false;
    }
    return QSqlTableModel::setData(index, std::get<QVariant>(fitted), role);
}

// One row at a time: while a row holds changes that could not be written, the others
// stay read-only, so a transaction never carries more than one row's changes.
Qt::ItemFlags RoadTableModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags result = QSqlTableModel::flags(index);
    // With row 3 changed, row 5 is blocked and row 3 stays editable; with nothing changed, this
    // last condition blocks no row. Binary values and the rowid column are blocked regardless.
    const bool blocked = index.column() >= affinities_.size() ||
                         data(index).typeId() == QMetaType::QByteArray ||
                         (isDirty() && !RowHasChanges(index.row()));
    if (blocked)
        result &= ~Qt::ItemIsEditable;
    return result;
}

QString RoadTableModel::selectStatement() const
{
    QSqlRecord fields = database().record(tableName());
    if (fields.isEmpty())
        return QSqlTableModel::selectStatement();  // sets the error
    // Appended last so that the table's own columns keep the numbers that affinities_ uses.
    fields.append(QSqlField(rowid_name_, QMetaType(QMetaType::LongLong), tableName()));
    const QString select =
        database().driver()->sqlStatement(QSqlDriver::SelectStatement, tableName(), fields, false);
    return select + QLatin1Char(' ') + orderByClause();
}

QString RoadTableModel::orderByClause() const
{
    // Replaces the order chosen through sort(), so rows keep their places when the model reads
    // again after a write.
    return QStringLiteral("ORDER BY ") + rowid_name_;
}
