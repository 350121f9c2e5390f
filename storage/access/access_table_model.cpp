/*
 * Keeps the rows fetched so far in `rows_` and uses their number as the offset of the next page.
 * LoadOrFail has to run first, since it fills the columns and the first page; MakeAccessGridModel
 * does so before handing the model out. After that the view drives canFetchMore and fetchMore,
 * until a short page or a read error sets `exhausted_`.
 */
#include "access_table_model.h"

#include "grid_values.h"
#include "road_table_name.h"

#include <QDir>
#include <QFileInfo>

namespace {

// In rows. From a first page of 256, doubling reaches this cap at the ninth page, and later pages
// stay at it.
constexpr std::int64_t kLargestPage = 65536;

// NULL becomes an invalid QVariant, which a view shows as an empty cell; a real number goes out as
// text already formatted for the grid.
QVariant Shown(const CellValue& cell)
{
    switch (cell.kind) {
    case CellValue::Kind::Null: return QVariant();
    case CellValue::Kind::Integer: return QVariant::fromValue<qlonglong>(cell.integer);
    case CellValue::Kind::Real: return GridNumberText(cell.real);
    case CellValue::Kind::Text:
    case CellValue::Kind::Other: return QString::fromStdString(cell.text);
    }
    return QVariant();
}

}  // namespace

// A first page of 0 would stay 0 when doubled, and the test 0 < 0 would never set `exhausted_`,
// hence the minimum of 1. `next_page_` is initialised from `first_page_`, which must therefore
// stay declared before it.
AccessTableModel::AccessTableModel(QObject* parent, const QString& path, int first_page)
    : GridTableModel(parent), path_(path), first_page_(std::max(first_page, 1)), next_page_(first_page_)
{
}

// `rows_` must hold the table's rows from the start without gaps, or the offset passed here would
// skip or repeat rows.
Result<AccessRows, AccessError> AccessTableModel::ReadPageOrFail(std::int64_t limit) const
{
    return ReadAccessRowsOrFail(path_, kRoadTable, std::int64_t(rows_.size()), limit);
}

Status AccessTableModel::LoadOrFail()
{
    auto read = ReadPageOrFail(first_page_);
    // Returning before the reset begins leaves the model as it was when the read fails.
    if (const auto* error = std::get_if<AccessError>(&read))
        return error->message;
    AccessRows& first = std::get<AccessRows>(read);
    beginResetModel();
    columns_ = first.columns;
    rows_ = std::move(first.rows);
    // Fewer rows than asked for means the table has ended: 200 of 256 does, while exactly 256
    // leaves it open and the next fetch finds out.
    exhausted_ = std::int64_t(rows_.size()) < first_page_;
    next_page_ = std::min(first_page_ * 2, kLargestPage);
    endResetModel();
    return std::nullopt;
}

int AccessTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

int AccessTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant AccessTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    const auto& row = rows_[size_t(index.row())];
    // A row with fewer cells than there are columns shows empty cells at its end.
    return size_t(index.column()) < row.size() ? Shown(row[size_t(index.column())]) : QVariant();
}

QVariant AccessTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Vertical)
        return section + 1;
    return section < int(columns_.size()) ? QString::fromStdString(columns_[size_t(section)].name)
                                          : QVariant();
}

Qt::ItemFlags AccessTableModel::flags(const QModelIndex& index) const
{
    // Without ItemIsEditable the view opens no editor on a cell.
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

bool AccessTableModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && !exhausted_;
}

void AccessTableModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    auto read = ReadPageOrFail(next_page_);
    if (const auto* error = std::get_if<AccessError>(&read)) {
        // Stops the view from asking again, which would start another reader and repeat the
        // message on each scroll. Rows already loaded stay visible.
        exhausted_ = true;
        Tell(error->message);
        return;
    }
    auto& page = std::get<AccessRows>(read).rows;
    exhausted_ = std::int64_t(page.size()) < next_page_;
    next_page_ = std::min(next_page_ * 2, kLargestPage);
    // Happens when the table ends exactly on a page boundary, such as 768 rows read as 256 and
    // 512. beginInsertRows must not be called for an empty range.
    if (page.empty())
        return;
    // The last row is inclusive: 512 new rows after 256 are announced as 256 to 767.
    beginInsertRows(QModelIndex(), int(rows_.size()), int(rows_.size() + page.size()) - 1);
    for (auto& row : page)
        rows_.push_back(std::move(row));
    endInsertRows();
}

std::optional<QString> AccessTableModel::ReadOnlyReason() const
{
    const QFileInfo file(path_);
    // The suggested copy lies beside the original: "roads.mdb" gives "roads-sqlite.mdb".
    const QString copy =
        QDir::toNativeSeparators(file.dir().filePath(file.completeBaseName() + "-sqlite.mdb"));
    return QStringLiteral(
               "Access 檔案「%1」以唯讀方式開啟，表格裡的資料不能修改、新增或刪除。\n\n"
               "要修改資料，請先轉成可編輯的 SQLite 檔：\n"
               "roadfinder-cli --db \"%1\" convert \"%2\"\n"
               "然後用 roadfinder --db \"%2\" 開啟新檔。")
        .arg(QDir::toNativeSeparators(file.absoluteFilePath()), copy);
}

Result<std::unique_ptr<GridTableModel>, QString> MakeAccessGridModel(const RoadDatabase& database,
                                                                     QObject* parent)
{
    // The unique_ptr deletes the model when loading fails, and a deleted QObject removes itself
    // from its parent.
    auto model = std::make_unique<AccessTableModel>(parent, database.path);
    if (auto problem = model->LoadOrFail())
        return *problem;
    return std::unique_ptr<GridTableModel>(std::move(model));
}
