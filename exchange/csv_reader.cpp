#include "csv_reader.h"

#include <QFileInfo>

#include <algorithm>

// libcsv gives a field's text without its quotes. In strict mode, without spaces around fields,
// a field was quoted exactly when its first byte in the file is a quote, and then it took its
// text's length, two quotes and one more for each quote inside: the fields are followed through
// the file as they come.
void OnCsvField(void* text, size_t size, void* data)
{
    auto& records = *static_cast<CsvRecords*>(data);
    CsvRecord& record = records.building_;
    const std::string_view file = records.text_;
    const bool quoted = records.field_at_ < file.size() && file[records.field_at_] == '"';
    if (text)
        record.fields.emplace_back(std::string(static_cast<const char*>(text), size));
    else
        record.fields.emplace_back(std::nullopt);
    record.quoted.push_back(quoted);
    const auto* bytes = static_cast<const char*>(text);
    records.field_at_ += size + 1 + (quoted ? 2 + size_t(std::count(bytes, bytes + size, '"')) : 0);
}

void OnCsvRecordEnd(int, void* data)
{
    auto& records = *static_cast<CsvRecords*>(data);
    records.ended_ = std::move(records.building_);
    records.building_ = CsvRecord();
    records.awaiting_ = true;
}

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Spaces belong to the field (libcsv would trim them from a field without quotes).
int NoSpaces(unsigned char)
{
    return 0;
}

bool IsLineEnd(char c)
{
    return c == '\n' || c == '\r';
}

QString Malformed(const QString& path, std::int64_t line)
{
    return QStringLiteral(
               "「%1」第 %2 行起的這筆資料不是正確的 CSV：引號沒有成對，或沒有用引號括起來的欄位中"
               "出現了引號（欄位中的引號要寫成兩個 \"\"，含有引號、逗號或換行的欄位要整個用引號括起來）。")
        .arg(path)
        .arg(line);
}

QString CannotOpen(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("找不到檔案「%1」。").arg(path);
    if (info.isDir())
        return QStringLiteral("「%1」是資料夾，不是 CSV 檔。").arg(path);
    return QStringLiteral("無法讀取檔案「%1」：沒有讀取權限。").arg(path);
}

}  // namespace

CsvRecords::~CsvRecords()
{
    if (parser_ready_)
        csv_free(&parser_);
}

std::optional<QString> CsvRecords::OpenOrFail(const QString& path)
{
    path_ = path;
    file_.setFileName(path);
    if (!file_.open(QIODevice::ReadOnly))
        return CannotOpen(path);
    // A file is read where it lies (mapped); what cannot be mapped (a pipe) is read whole.
    const uchar* mapped = file_.size() > 0 ? file_.map(0, file_.size()) : nullptr;
    if (mapped) {
        text_ = std::string_view(reinterpret_cast<const char*>(mapped), size_t(file_.size()));
    } else {
        read_ = file_.readAll();
        if (file_.error() != QFileDevice::NoError)
            return QStringLiteral("讀取檔案「%1」時發生錯誤。").arg(path);
        text_ = std::string_view(read_.constData(), size_t(read_.size()));
    }
    if (text_.substr(0, kByteOrderMark.size()) == kByteOrderMark)
        at_ = kByteOrderMark.size();
    if (csv_init(&parser_, CSV_STRICT | CSV_STRICT_FINI | CSV_EMPTY_IS_NULL) != 0)
        return QStringLiteral("讀取「%1」時記憶體不足。").arg(path);
    parser_ready_ = true;
    csv_set_space_func(&parser_, NoSpaces);
    return std::nullopt;
}

Result<bool, QString> CsvRecords::NextOrFail(CsvRecord& record)
{
    while (!ended_) {
        if (finished_)
            return false;
        if (at_ < text_.size()) {
            auto fed = FeedLineOrFail(record);
            if (!fed.Ok() || std::get<bool>(fed))
                return fed;
            continue;
        }
        finished_ = true;
        if (csv_fini(&parser_, OnCsvField, OnCsvRecordEnd, this) != 0)
            return Malformed(path_, building_.line);
    }
    record = std::move(*ended_);
    ended_.reset();
    return true;
}

// Feeds one physical line, so that every record knows the line it starts on. True when the line
// was blank outside quotes: `record` is then that blank record.
Result<bool, QString> CsvRecords::FeedLineOrFail(CsvRecord& record)
{
    const auto found = std::find_if(text_.begin() + std::ptrdiff_t(at_), text_.end(), IsLineEnd);
    size_t end = size_t(found - text_.begin());
    if (end < text_.size())
        end += text_[end] == '\r' && end + 1 < text_.size() && text_[end + 1] == '\n' ? 2 : 1;
    const std::string_view piece = text_.substr(at_, end - at_);
    at_ = end;
    const std::int64_t line = line_++;
    if (awaiting_ && std::all_of(piece.begin(), piece.end(), IsLineEnd)) {
        record = CsvRecord{line, {}, {}};
        return true;
    }
    if (awaiting_) {
        building_.line = line;
        field_at_ = size_t(piece.data() - text_.data());
    }
    awaiting_ = false;
    if (csv_parse(&parser_, piece.data(), piece.size(), OnCsvField, OnCsvRecordEnd, this) == piece.size())
        return false;
    if (csv_error(&parser_) == CSV_EPARSE)
        return Malformed(path_, building_.line);
    return QStringLiteral("讀取「%1」時記憶體不足。").arg(path_);
}
