#pragma once
// How the grid turns typed text into stored values and stored numbers into text.
// Qt Core only.

#include "storage_result.h"

#include <QString>
#include <QVariant>

// SQLite's type affinity, decided by the column's declared type.
enum class ColumnAffinity { Integer, Real, Numeric, Text, Blob };

ColumnAffinity AffinityOfDeclaredType(const QString& declared_type);

// How a grid shows a stored number: every digit it has, the system's separator, no grouping.
QString GridNumberText(double value);

// Values longer than this many characters are shown cut, with their length, and are not
// edited in a cell: laying out or measuring a pasted note of hundreds of megabytes would stop
// the window.
constexpr int kShownChars = 200;
constexpr int kEditableChars = 10000;

// `text` as a cell or a box shows it: whole when short, else its start and its length.
QString ShownText(const QString& text);

// The value to store for `value` typed into column `column`, or the sentence that says
// why it does not fit. Numbers are read in the system's locale, as the grid shows them; a
// group separator is refused, never guessed. Empty text in a non-text column stores NULL.
Result<QVariant, QString> FitValueToColumn(ColumnAffinity affinity, const QString& column,
                                           const QVariant& value);
