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

// The value to store for `value` typed into column `column`, or the sentence that says
// why it does not fit. Numbers are read in the system's locale, as the grid shows them; a
// group separator is refused, never guessed. Empty text in a non-text column stores NULL.
Result<QVariant, QString> FitValueToColumn(ColumnAffinity affinity, const QString& column,
                                           const QVariant& value);
