#include "chinese_ui.h"

#include "network_painter.h"

#include <qpa/qplatformfontdatabase.h>
#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QStringList>
#include <QTranslator>

#include <algorithm>
#include <iterator>

namespace {

// The fontconfig rules' faces, in their order of preference.
const char* const kMingFaces[] = {"AR PL UMing TW", "Noto Serif CJK TC"};

// The design's font names, drawn in the Ming face the fontconfig rules give them. Qt looks a
// family it does not know up by having fontconfig sort every installed font, once for each
// name and script; as other names of the face itself they are found at once. A name that is
// installed stays its own font; without either face, fontconfig's rules choose.
void NameDesignFontsAfterMingFace()
{
    // Installed families by their own names (hasFamily would take the rules' substitutes).
    const QStringList installed = QFontDatabase::families();
    const auto face =
        std::find_if(std::begin(kMingFaces), std::end(kMingFaces), [&installed](const char* name) {
            return installed.contains(QString::fromUtf8(name), Qt::CaseInsensitive);
        });
    if (face == std::end(kMingFaces))
        return;
    for (const char* design : {"新細明體", "MS Sans Serif"}) {
        if (!installed.contains(QString::fromUtf8(design), Qt::CaseInsensitive))
            QPlatformFontDatabase::registerAliasToFontFamily(QString::fromUtf8(*face),
                                                             QString::fromUtf8(design));
    }
}

}  // namespace

bool InstallTraditionalChinese(QApplication& app)
{
    InstallFontSubstitutes();
    NameDesignFontsAfterMingFace();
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
