#pragma once
// Cells as text on the clipboard, the way spreadsheets put them there and read them: fields
// separated by tabs, rows ended by newlines; a field holding a tab, a newline or a quote is
// quoted, its quotes doubled.

#include <QStringList>
#include <QVector>

// Each row ends with a newline, so that one empty cell is still one cell.
QString TabSeparatedText(const QVector<QStringList>& rows);

// Rows ended by CRLF, LF or CR; a last newline ends the last row rather than starting one;
// quoted fields may hold tabs, newlines and doubled quotes. No rows for empty text.
QVector<QStringList> ParseTabSeparated(const QString& text);
