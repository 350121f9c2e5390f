#include "chinese_ui.h"

#include "network_painter.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QTranslator>

bool InstallTraditionalChinese(QApplication& app)
{
    InstallFontSubstitutes();
    // Windows do not inherit the form's font: without this, boxes and tooltips fall back to
    // a Japanese CJK font, with "，" and "。" in the corner instead of the middle. They take
    // the form's own font (tform1.ui), as its controls do: one CJK face and, since every text
    // box is first laid out in the application's font, one font size less to load at start.
    QApplication::setFont(QFont(QStringLiteral("MS Sans Serif"), 8));

    auto* translator = new QTranslator(&app);
    if (!translator->load(QStringLiteral("qtbase_zh_TW"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}
