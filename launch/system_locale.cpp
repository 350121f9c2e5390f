#include "system_locale.h"

#include <QLocale>

std::string SystemDecimalSeparator()
{
    return QLocale::system().decimalPoint().toStdString();
}
