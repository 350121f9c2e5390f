/*
 * Turns rows of cells into clipboard text and back. Writing quotes the fields that would otherwise
 * split or be misread; reading walks the text once, gathering characters into a field, fields into
 * a row and rows into the result.
 */
#include "road_grid_text.h"

namespace {

QString QuotedField(const QString& field)
{
    if (!field.contains(QLatin1Char('\t')) && !field.contains(QLatin1Char('\n')) &&
        !field.contains(QLatin1Char('\r')) && !field.contains(QLatin1Char('"')))
        return field;
    QString quoted = field;
    // Inner quotes are doubled before the outer ones go on, or those would double too: a"b becomes
    // "a""b".
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

}  // namespace

QString TabSeparatedText(const QVector<QStringList>& rows)
{
    QString text;
    for (const QStringList& row : rows) {
        QStringList fields;
        for (const QString& field : row)
            fields << QuotedField(field);
        text += fields.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    return text;
}

QVector<QStringList> ParseTabSeparated(const QString& text)
{
    QVector<QStringList> rows;
    QStringList fields;
    QString field;
    bool in_quotes = false;
    bool field_started = false;  // a quote opens a field only as its first character
    bool row_started = false;
    for (qsizetype at = 0; at < text.size(); ++at) {
        const QChar c = text[at];
        row_started = true;
        if (in_quotes) {
            if (c != QLatin1Char('"'))
                field += c;
            else if (at + 1 < text.size() && text[at + 1] == QLatin1Char('"'))
                field += text[++at];
            else
                in_quotes = false;
        } else if (c == QLatin1Char('"') && !field_started) {
            // Marking the field started makes a quote after the closing one plain text, as in 5".
            in_quotes = field_started = true;
        } else if (c == QLatin1Char('\t')) {
            fields << field;
            field.clear();
            field_started = false;
        } else if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            // CRLF is taken as one row end; otherwise its LF would add a row holding one empty
            // field.
            if (c == QLatin1Char('\r') && at + 1 < text.size() && text[at + 1] == QLatin1Char('\n'))
                ++at;
            fields << field;
            rows << fields;
            fields.clear();
            field.clear();
            field_started = row_started = false;
        } else {
            field += c;
            field_started = true;
        }
    }
    // Text without a last newline, or with a quote left open, still yields its last row.
    if (row_started) {
        fields << field;
        rows << fields;
    }
    return rows;
}
