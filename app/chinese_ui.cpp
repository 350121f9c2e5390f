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
    // a Japanese CJK font, with "，" and "。" in the corner instead of the middle. The form's
    // own Ming face, so that no second CJK font is loaded.
    QFont font = QApplication::font();
    font.setFamily(QStringLiteral("AR PL UMing TW"));
    QApplication::setFont(font);

    auto* translator = new QTranslator(&app);
    if (!translator->load(QStringLiteral("qtbase_zh_TW"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}
