#pragma once
// The grid's model over table "1" of an Access file: read-only, fetched page by page from
// the reader process as the user scrolls. Qt Core only.

#include "access_grid.h"
#include "access_reader.h"

#include <optional>

class AccessTableModel : public GridTableModel {
    Q_OBJECT
public:
    // `first_page` rows are read on Load; each later page is twice the one before.
    AccessTableModel(QObject* parent, const QString& path, int first_page = 256);

    // Reads the columns and the first page; the error text when the table cannot be read.
    Status LoadOrFail();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool canFetchMore(const QModelIndex& parent = QModelIndex()) const override;
    void fetchMore(const QModelIndex& parent = QModelIndex()) override;

    // Read-only, and how to convert the file into an editable one.
    std::optional<QString> ReadOnlyReason() const override;

private:
    // Each read makes the reader walk from the table's start, so pages grow as the user
    // scrolls: reaching row n costs about 2n rows read, not n²/page.
    Result<AccessRows, AccessError> ReadPageOrFail(std::int64_t limit) const;

    QString path_;
    std::vector<AccessColumn> columns_;
    std::vector<std::vector<CellValue>> rows_;
    std::int64_t first_page_;
    std::int64_t next_page_;
    bool exhausted_ = false;
};
