/*
 * Turns the reader's records into tab-separated lines and back. Writers escape free text with
 * EscapeField and join the fields, mostly through Line; on the way in, SplitLine cuts a line at
 * its tabs and a parser checks the tag and field count before it unescapes or converts anything.
 * Splitting before unescaping works because an escaped field holds no raw tab or newline. There is
 * no shared state, but parsers work on views into the line, which must outlive them.
 */
#include "reader_wire.h"

#include <charconv>

namespace reader_wire {

namespace {

// Holds the enum value as an int so that both word tables can share the same two lookups.
struct Word {
    std::string_view word;
    int value;
};

constexpr Word kKindWords[] = {{"integer", int(ValueKind::Integer)},
                               {"real", int(ValueKind::Real)},
                               {"text", int(ValueKind::Text)},
                               {"other", int(ValueKind::Other)}};

constexpr Word kCodeWords[] = {
    {"file", int(FailureCode::File)},           {"damaged", int(FailureCode::Damaged)},
    {"encrypted", int(FailureCode::Encrypted)}, {"no-table", int(FailureCode::NoTable)},
    {"text", int(FailureCode::Text)},           {"usage", int(FailureCode::Usage)}};

// `N` is deduced from the table, so the search covers a table of whatever length.
template <std::size_t N>
std::string_view WordOf(const Word (&words)[N], int value)
{
    for (const Word& word : words) {
        if (word.value == value)
            return word.word;
    }
    return words[0].word;  // unreachable: every value has its word
}

// Matches the whole word, case included. What an unknown word means is left to the caller:
// ParseColumnOrFail takes Other, ParseErrorOrFail takes Damaged.
template <std::size_t N>
std::optional<int> ValueOf(const Word (&words)[N], std::string_view text)
{
    for (const Word& word : words) {
        if (word.word == text)
            return word.value;
    }
    return std::nullopt;
}

// Joins the fields as they are, so free text must be escaped beforehand. Line("fetched", {"5"})
// gives fetched, a tab, 5 and a newline; with no fields the tag stands alone. The views may point
// to temporaries of the call, since their text is copied before it returns.
std::string Line(std::string_view tag, std::initializer_list<std::string_view> fields)
{
    std::string line(tag);
    for (std::string_view field : fields) {
        line += '\t';
        line += field;
    }
    line += '\n';
    return line;
}

// `field_count` includes the tag. The size is tested first, so fields[0] is not touched when
// `fields` is empty.
bool IsRecord(const Fields& fields, std::string_view tag, std::size_t field_count)
{
    return fields.size() == field_count && fields[0] == tag;
}

// The whole text must be one number: "12x" stops early at x and fails, as do an empty field, a
// leading space and a value beyond 64 bits. `value` may already be changed on failure, as with the
// 12 in "12x".
bool ParseNumberOrFail(std::string_view text, std::int64_t& value)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

// Works byte by byte and leaves bytes outside ASCII alone, so UTF-8 passes through intact.
// Doubling the backslash also keeps a text value of \N apart from NULL: it is sent as \\N.
std::string EscapeField(const std::string& value)
{
    std::string out;
    out.reserve(value.size());
    for (char c : value) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
    return out;
}

// One pass from left to right, so \\n comes back as a backslash and an n, not as a newline. On
// failure `value` holds what was decoded up to the bad escape.
bool UnescapeFieldOrFail(std::string_view field, std::string& value)
{
    value.clear();
    value.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '\\') {
            value += field[i];
            continue;
        }
        // Steps onto the character after the backslash; a field that ends in a lone backslash has
        // none and is refused.
        if (++i == field.size())
            return false;
        switch (field[i]) {
        case '\\': value += '\\'; break;
        case 't': value += '\t'; break;
        case 'n': value += '\n'; break;
        case 'r': value += '\r'; break;
        default: return false;  // \N is only ever a whole field, checked by the caller
        }
    }
    return true;
}

// Keeps empty fields: a row line with two tabs in a row has an empty string between them. The
// result has at least one field, even for an empty line, so callers may look at fields[0].
Fields SplitLine(std::string_view line)
{
    Fields fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        fields.push_back(
            line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
        if (tab == std::string_view::npos)
            return fields;
        start = tab + 1;
    }
}

std::string WriteTable(const std::string& name)
{
    return Line(kTableTag, {EscapeField(name)});
}

bool ParseTableOrFail(const Fields& fields, std::string& name)
{
    return IsRecord(fields, kTableTag, 2) && UnescapeFieldOrFail(fields[1], name);
}

std::string WriteCount(std::int64_t count)
{
    return Line(kCountTag, {std::to_string(count)});
}

bool ParseCountOrFail(const Fields& fields, std::int64_t& count)
{
    return IsRecord(fields, kCountTag, 2) && ParseNumberOrFail(fields[1], count);
}

std::string WriteColumn(const ColumnRecord& column)
{
    return Line(kColumnTag, {EscapeField(column.name), EscapeField(column.type_name),
                             WordOf(kKindWords, int(column.kind))});
}

// Four fields are the tag, name, type and kind. The kind is stored before the names are unescaped,
// so `column` can be partly filled when this returns false.
bool ParseColumnOrFail(const Fields& fields, ColumnRecord& column)
{
    if (!IsRecord(fields, kColumnTag, 4))
        return false;
    const std::optional<int> kind = ValueOf(kKindWords, fields[3]);
    column.kind = kind ? ValueKind(*kind) : ValueKind::Other;  // a kind added later shows as text
    return UnescapeFieldOrFail(fields[1], column.name) && UnescapeFieldOrFail(fields[2], column.type_name);
}

// Built by hand rather than through Line: a row can have thousands of fields.
std::string WriteRow(const RowValues& values)
{
    // NULL and an empty string must stay distinct: the values NULL, "" and "a" become row, tab,
    // \N, tab, tab, a.
    std::string line(kRowTag);
    for (const std::optional<std::string>& value : values) {
        line += '\t';
        line += value ? EscapeField(*value) : std::string(kNullField);
    }
    line += '\n';
    return line;
}

// The number of values is not checked here, because this parser does not know the columns; a line
// with just the tag gives an empty row.
bool ParseRowOrFail(const Fields& fields, RowValues& values)
{
    if (fields.empty() || fields[0] != kRowTag)
        return false;
    values.assign(fields.size() - 1, std::nullopt);
    for (std::size_t i = 1; i < fields.size(); ++i) {
        // NULL is compared in its raw form, before unescaping, since UnescapeFieldOrFail refuses
        // \N.
        if (fields[i] == kNullField)
            continue;
        // Makes the value present first, so that an empty field ends up as an empty string rather
        // than NULL.
        values[i - 1].emplace();
        if (!UnescapeFieldOrFail(fields[i], *values[i - 1]))
            return false;
    }
    return true;
}

std::string WriteFetched(std::int64_t fetched)
{
    return Line(kFetchedTag, {std::to_string(fetched)});
}

bool ParseFetchedOrFail(const Fields& fields, std::int64_t& fetched)
{
    return IsRecord(fields, kFetchedTag, 2) && ParseNumberOrFail(fields[1], fetched);
}

std::string WriteEnd()
{
    return Line(kEndTag, {});
}

bool IsEnd(const Fields& fields)
{
    return IsRecord(fields, kEndTag, 1);
}

// The code travels as its word, not as the enum's number, so reordering FailureCode does not
// change the format.
std::string WriteError(const ReaderFailure& failure)
{
    return Line(kErrorTag, {WordOf(kCodeWords, int(failure.code)), EscapeField(failure.message)});
}

// A code this side does not know is a damaged file; a message that does not unescape is shown
// as it came: the reader is giving up either way, and its words are still worth showing.
bool ParseErrorOrFail(const Fields& fields, ReaderFailure& failure)
{
    if (!IsRecord(fields, kErrorTag, 3))
        return false;
    const std::optional<int> code = ValueOf(kCodeWords, fields[1]);
    failure.code = code ? FailureCode(*code) : FailureCode::Damaged;
    if (!UnescapeFieldOrFail(fields[2], failure.message))
        failure.message = std::string(fields[2]);
    return true;
}

}  // namespace reader_wire
