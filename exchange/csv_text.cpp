/*
 * Writes cell values as CSV fields, using quotes to keep apart what would otherwise look alike,
 * such as NULL and empty text, or a number and text that reads as one. AppendCsvValue cannot
 * report a failure, so UnwritableBecause has to be asked first: a blob would otherwise come out as
 * an empty text.
 */
#include "csv_text.h"

#include "field_values.h"
#include "json_text.h"

#include <charconv>
#include <cmath>

void AppendIntegerText(std::string& out, std::int64_t value)
{
    // The longest value, the lowest 64-bit integer, takes 20 characters with its sign.
    char text[24];
    out.append(text, std::to_chars(text, text + sizeof text, value).ptr);
}

void AppendRealText(std::string& out, double value)
{
    // Without a precision, to_chars gives the shortest text that reads back as the same double.
    char text[32];
    out.append(text, std::to_chars(text, text + sizeof text, value).ptr);
}

std::optional<std::string> UnwritableBecause(const CellValue& value)
{
    if (value.kind == CellValue::Kind::Other && value.text.empty())
        return std::string("是二進位資料（blob），CSV 與 JSON 檔無法存放");
    if ((value.kind == CellValue::Kind::Text || value.kind == CellValue::Kind::Other) &&
        !IsValidUtf8(value.text))
        return std::string("含有不是 UTF-8 的位元組，無法寫成 UTF-8 文字");
    return std::nullopt;
}

void AppendCsvText(std::string& out, std::string_view text)
{
    // Empty text needs its quotes because a NULL is written as nothing; outer spaces and tabs get
    // them against readers that trim.
    const bool quoted = text.empty() || text.find_first_of("\",\r\n") != std::string_view::npos ||
                        text.front() == ' ' || text.front() == '\t' || text.back() == ' ' ||
                        text.back() == '\t';
    if (!quoted) {
        out += text;
        return;
    }
    out += '"';
    for (const char c : text) {
        // A quote inside is doubled: a"b becomes "a""b".
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

void AppendCsvValue(std::string& out, const CellValue& value)
{
    switch (value.kind) {
    case CellValue::Kind::Null: return;
    case CellValue::Kind::Integer: AppendIntegerText(out, value.integer); return;
    case CellValue::Kind::Real: AppendRealText(out, value.real); return;
    case CellValue::Kind::Other: AppendCsvText(out, value.text); return;
    case CellValue::Kind::Text: break;
    }
    // Text that would read as a number goes in quotes: a column without a type keeps it text.
    if (ReadsAsNumber(value.text)) {
        out += '"';
        out += value.text;
        out += '"';
        return;
    }
    AppendCsvText(out, value.text);
}
