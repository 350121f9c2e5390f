// SPDX-License-Identifier: MIT
#include "picture_file.h"

#include "network_painter.h"
#include "write_reason.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QSvgGenerator>

#include <cerrno>

namespace {

QString NotWritten(const QString& path, int error, bool existed)
{
    return QStringLiteral("無法寫入圖檔「%1」：%2%3")
        .arg(path, WriteFailureReason(error), existed ? QStringLiteral("；原有的檔案保持不變") : QString());
}

// Writes beside `path` and renames over it: a failure at any point (a full disk, a killed
// program) leaves any old file whole. A symbolic link is refused: QSaveFile would write to
// where it points, which may be anybody's file.
PictureFileStatus ReplaceFileOrFail(const QString& path, const QByteArray& bytes)
{
    const QFileInfo target(path);
    if (target.isSymLink())
        return QStringLiteral("圖檔「%1」是符號連結，為免寫到它指向的檔案而不寫入；請指定一般檔案的路徑")
            .arg(path);
    if (target.isDir())
        return NotWritten(path, EISDIR, false);
    const bool existed = target.exists();
    QSaveFile file(path);
    errno = 0;
    // Unbuffered, so that errno still tells the failure of the write that failed.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return NotWritten(path, errno, existed);
    errno = 0;
    if (file.write(bytes) != bytes.size()) {
        const int error = errno;
        file.cancelWriting();
        return NotWritten(path, error, existed);
    }
    errno = 0;
    if (!file.commit())
        return NotWritten(path, errno, existed);
    return std::nullopt;
}

QByteArray SvgBytes(const NetworkPicture& picture)
{
    QBuffer drawn;
    QSvgGenerator svg;
    svg.setOutputDevice(&drawn);
    svg.setSize(QSize(int(picture.width), int(picture.height)));
    svg.setViewBox(QRectF(0, 0, picture.width, picture.height));
    svg.setTitle(QStringLiteral("roadfinder"));
    QPainter painter;
    if (!painter.begin(&svg))
        return {};
    PaintNetwork(painter, picture);
    painter.end();
    // Other renderers know no 新細明體: name installed Traditional Chinese fonts and generic ones after it.
    QByteArray text = drawn.data();
    text.replace(QByteArray("font-family=\"新細明體\""),
                 QByteArray("font-family=\"新細明體, PMingLiU, &apos;AR PL UMing TW&apos;, "
                            "&apos;Noto Serif CJK TC&apos;, &apos;Noto Sans CJK TC&apos;, serif\""));
    return text;
}

// Encoded in memory, where nothing can fail half-way: libpng then has no write error to print.
QByteArray PngBytes(const NetworkPicture& picture)
{
    const int scale = 2;  // sharp on high-density screens and in documents
    QImage image(int(picture.width) * scale, int(picture.height) * scale, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(scale, scale);
    PaintNetwork(painter, picture);
    painter.end();
    QBuffer encoded;
    if (!encoded.open(QIODevice::WriteOnly) || !image.save(&encoded, "PNG"))
        return {};
    return encoded.data();
}

}  // namespace

PictureFileStatus WriteNetworkPicture(const NetworkPicture& picture, const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix != QLatin1String("svg") && suffix != QLatin1String("png"))
        return QStringLiteral("圖檔「%1」的副檔名必須是 .png 或 .svg").arg(path);
    const QByteArray bytes = suffix == QLatin1String("svg") ? SvgBytes(picture) : PngBytes(picture);
    if (bytes.isEmpty())
        return QStringLiteral("無法畫出圖檔「%1」的內容").arg(path);
    return ReplaceFileOrFail(path, bytes);
}
