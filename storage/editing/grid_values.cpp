/*
 * Converts between what a grid cell shows and what its column can store. FitValueToColumn is the
 * way in: it settles nulls, blobs, over-long text and text columns itself, then hands trimmed text
 * to FitInteger or FitNumber, which return either a value or a sentence for the user. Both fall
 * back on ParseNumberOrFail, which reads numbers in the system locale. GridNumberText writes
 * numbers in that same locale, so a shown number can be typed back.
 */
#include "grid_values.h"

#include <QLocale>

#include <cmath>

namespace {

// SQLite's default SQLITE_MAX_LENGTH: the longest text or blob one value can hold.
constexpr qsizetype kLongestValueBytes = 1000000000;

QLocale TypingLocale()
{
    QLocale locale = QLocale::system();
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    return locale;
}

// "2,500" is 2.5 to a German user and 2500 to an English one: a separator that is not the
// locale's decimal point is a question to ask, not a number to guess.
Result<double, QString> ParseNumberOrFail(const QString& column, const QString& text)
{
    const QLocale locale = TypingLocale();
    bool ok = false;
    const double value = locale.toDouble(text, &ok);
    // The finiteness test keeps infinity and NaN out of a column even when the parse reports
    // success.
    if (ok && std::isfinite(value))
        return value;
    // The value is already refused here; this only picks the sentence. With a German locale
    // "2.500" gets the one about separators, "abc" the general one below.
    if (text.contains(locale.groupSeparator()))
        return QStringLiteral(
                   "欄位「%1」只能存放數字，「%2」含有千分位符號「%"
                   "3」，無法確定是哪個數值。請不要輸入千分位符號；"
                   "小數點請用「%4」。")
            .arg(column, text, locale.groupSeparator(), locale.decimalPoint());
    return QStringLiteral("欄位「%1」只能存放數字，「%2」不是數字。").arg(column, text);
}

QString AsTypedText(const QVariant& value)
{
    // QVariant's own toString writes a point as decimal sign. In a German locale 2.5 would become
    // "2.5" and then be refused for its group separator, so doubles go through GridNumberText and
    // give "2,5".
    if (value.typeId() == QMetaType::Double)
        return GridNumberText(value.toDouble());
    return value.toString();
}

Result<QVariant, QString> FitInteger(const QString& column, const QString& text)
{
    bool ok = false;
    // Tried first because it is exact over the whole 64-bit range: 9007199254740993 would lose its
    // last digit as a double. Text such as "3.0" fails here, parses as a double below and is still
    // stored as the integer 3.
    const qlonglong whole = text.toLongLong(&ok);
    if (ok)
        return QVariant(whole);
    auto number = ParseNumberOrFail(column, text);
    if (auto* refusal = std::get_if<QString>(&number))
        return *refusal;
    const double value = std::get<double>(number);
    // 2^63 is exactly representable; anything at or beyond it does not fit a qlonglong.
    if (value != std::trunc(value) || std::fabs(value) >= 9223372036854775808.0)
        return QStringLiteral("欄位「%1」只能存放整數，「%2」不是整數。").arg(column, text);
    return QVariant(qlonglong(value));
}

Result<QVariant, QString> FitNumber(ColumnAffinity affinity, const QString& column, const QString& text)
{
    bool ok = false;
    const qlonglong whole = text.toLongLong(&ok);
    // Only a Numeric column keeps "42" as an integer; a Real column takes the path below and gets
    // the double 42.0.
    if (ok && affinity == ColumnAffinity::Numeric)
        return QVariant(whole);
    auto number = ParseNumberOrFail(column, text);
    if (auto* refusal = std::get_if<QString>(&number))
        return *refusal;
    return QVariant(std::get<double>(number));
}

bool TooLongToStore(const QString& text)
{
    // A UTF-16 unit takes at most 3 bytes in UTF-8: only long texts need counting.
    return text.size() * 3 > kLongestValueBytes && text.toUtf8().size() > kLongestValueBytes;
}

}  // namespace

QString ShownText(const QString& text)
{
    if (text.size() <= kShownChars)
        return text;
    return QStringLiteral("%1…（共 %2 字）").arg(text.left(kShownChars)).arg(text.size());
}

QString GridNumberText(double value)
{
    // Group separators are left out because TypingLocale rejects them when the text is read back.
    QLocale locale = QLocale::system();
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'g', QLocale::FloatingPointShortest);
}

// SQLite's own rules, in its order (datatype3.html, "Determination of column affinity").
ColumnAffinity AffinityOfDeclaredType(const QString& declared_type)
{
    const QString type = declared_type.toUpper();
    // The order decides when several names match: "FLOATING POINT" contains INT inside POINT, so
    // it is Integer although FLOA would match further down.
    if (type.contains(QLatin1String("INT")))
        return ColumnAffinity::Integer;
    if (type.contains(QLatin1String("CHAR")) || type.contains(QLatin1String("CLOB")) ||
        type.contains(QLatin1String("TEXT")))
        return ColumnAffinity::Text;
    if (type.contains(QLatin1String("BLOB")) || type.trimmed().isEmpty())
        return ColumnAffinity::Blob;
    if (type.contains(QLatin1String("REAL")) || type.contains(QLatin1String("FLOA")) ||
        type.contains(QLatin1String("DOUB")))
        return ColumnAffinity::Real;
    return ColumnAffinity::Numeric;
}

Result<QVariant, QString> FitValueToColumn(ColumnAffinity affinity, const QString& column,
                                           const QVariant& value)
{
    if (value.isNull())
        return QVariant();
    // Bytes and numbers enter a Blob column with their type unchanged. A string goes on to the
    // length check and is stored as text.
    if (affinity == ColumnAffinity::Blob && value.typeId() != QMetaType::QString)
        return value;
    const QString text = AsTypedText(value);
    if (TooLongToStore(text))
        return QStringLiteral("欄位「%1」的文字太長（%2 個字元），超過資料庫能存放的長度，沒有寫入。")
            .arg(column)
            .arg(text.size());
    if (affinity == ColumnAffinity::Text || affinity == ColumnAffinity::Blob)
        return QVariant(text);
    // Trimming comes after the text columns have returned, so they keep spaces and empty strings
    // as typed, while " 42 " in a number column becomes 42.
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QVariant();
    if (affinity == ColumnAffinity::Integer)
        return FitInteger(column, trimmed);
    return FitNumber(affinity, column, trimmed);
}
