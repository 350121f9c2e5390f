/*
 * Turns one field of text into the cell value its column can hold, or into a sentence saying why
 * it does not fit. FitFieldOrFail settles what depends on the column's kind and the quotes, such
 * as NULL and plain text, and leaves numbers for typed columns to FitNumberOrFail. NumberOf is the
 * stricter reading for columns without a type; ReadsAsNumber answers from it too, so the two
 * cannot disagree.
 */
#include "field_values.h"

#include "grid_values.h"

#include <charconv>
#include <cmath>

namespace {

// SQLite's default SQLITE_MAX_LENGTH: the longest text one value can hold.
constexpr size_t kLongestValueBytes = 1000000000;

std::string_view Trimmed(std::string_view text)
{
    const char* const spaces = " \t\r\n\v\f";
    const size_t first = text.find_first_not_of(spaces);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(spaces) - first + 1);
}

// The number must use up the whole text, so "12a" gives nothing, as does "1e999", which is out of
// a double's range. from_chars takes no leading '+', so one is dropped, but not before '-', or
// "+-5" would pass as -5.
template <typename Number>
std::optional<Number> Parsed(std::string_view text)
{
    if (text.size() > 1 && text.front() == '+' && text[1] != '-')
        text.remove_prefix(1);
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

QString Shown(std::string_view text)
{
    return ShownText(QString::fromUtf8(text.data(), qsizetype(text.size())));
}

QString NotANumber(const ExchangeColumn& column, std::string_view text)
{
    return QStringLiteral("欄位「%1」只能存放數字，「%2」不是數字（小數點請用「.」，不要加千分位符號）。")
        .arg(QString::fromStdString(column.name), Shown(text));
}

Result<CellValue, QString> FitNumberOrFail(const ExchangeColumn& column, std::string_view text)
{
    // Tried before the double, which would round large whole numbers: 9007199254740993 would
    // become 9007199254740992. "1e3" fails here, at the 'e', and becomes 1000 further down.
    const auto whole = Parsed<std::int64_t>(text);
    if (whole && column.kind != FieldKind::Real)
        return CellValue::FromInteger(*whole);
    const auto number = Parsed<double>(text);
    if (!number || std::isnan(*number))
        return NotANumber(column, text);
    if (column.kind != FieldKind::Integer)
        return CellValue::FromReal(*number);
    // 2^63 is exactly representable; anything at or beyond it does not fit a 64-bit integer.
    if (*number != std::trunc(*number) || std::fabs(*number) >= 9223372036854775808.0)
        return QStringLiteral("欄位「%1」只能存放整數，「%2」不是整數。")
            .arg(QString::fromStdString(column.name), Shown(text));
    return CellValue::FromInteger(std::int64_t(*number));
}

// An unquoted number exactly as an export writes it: no spaces, no '+'.
std::optional<CellValue> NumberOf(std::string_view text)
{
    // Parsed would drop the '+', so it is turned away first: "+5" stays text.
    if (text.empty() || text.front() == '+')
        return std::nullopt;
    if (const auto whole = Parsed<std::int64_t>(text))
        return CellValue::FromInteger(*whole);
    const auto number = Parsed<double>(text);
    if (!number || std::isnan(*number))
        return std::nullopt;
    return CellValue::FromReal(*number);
}

}  // namespace

bool ReadsAsNumber(std::string_view text)
{
    return NumberOf(text).has_value();
}

Result<CellValue, QString> FitFieldOrFail(const ExchangeColumn& column,
                                          const std::optional<std::string_view>& field, bool quoted)
{
    if (!field)
        return CellValue::Null();
    if (field->size() > kLongestValueBytes)
        return QStringLiteral("欄位「%1」的文字太長（%2 位元組），超過資料庫能存放的長度。")
            .arg(QString::fromStdString(column.name))
            .arg(qulonglong(field->size()));
    // Comes before the text case: an unquoted 12 becomes the integer 12, while a quoted one falls
    // through and stays text.
    if (column.kind == FieldKind::Any && !quoted) {
        if (auto number = NumberOf(*field))
            return *number;
    }
    if (column.kind == FieldKind::Text || column.kind == FieldKind::Any)
        return CellValue::FromText(std::string(*field));
    const std::string_view trimmed = Trimmed(*field);
    if (trimmed.empty())
        return CellValue::Null();
    // The text goes on untrimmed; the trimmed form served for the blank test.
    if (column.kind == FieldKind::Server)
        return CellValue::FromText(std::string(*field));
    return FitNumberOrFail(column, trimmed);
}
