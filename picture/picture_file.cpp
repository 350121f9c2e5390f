// SPDX-License-Identifier: MIT
#include "picture_file.h"

#include "network_painter.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>

PictureFileStatus WriteNetworkPicture(const NetworkPicture& picture, const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("svg")) {
        QBuffer drawn;
        QSvgGenerator svg;
        svg.setOutputDevice(&drawn);
        svg.setSize(QSize(int(picture.width), int(picture.height)));
        svg.setViewBox(QRectF(0, 0, picture.width, picture.height));
        svg.setTitle(QStringLiteral("roadfinder"));
        QPainter painter;
        if (!painter.begin(&svg))
            return QStringLiteral("無法寫入圖檔「%1」").arg(path);
        PaintNetwork(painter, picture);
        painter.end();
        // Other renderers know no 新細明體: name installed Traditional Chinese fonts and generic ones after
        // it.
        QByteArray text = drawn.data();
        text.replace(QByteArray("font-family=\"新細明體\""),
                     QByteArray("font-family=\"新細明體, PMingLiU, &apos;AR PL UMing TW&apos;, "
                                "&apos;Noto Serif CJK TC&apos;, &apos;Noto Sans CJK TC&apos;, serif\""));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.flush())
            return QStringLiteral("無法寫入圖檔「%1」").arg(path);
        return std::nullopt;
    }
    if (suffix != QLatin1String("png"))
        return QStringLiteral("圖檔「%1」的副檔名必須是 .png 或 .svg").arg(path);
    const int scale = 2;  // sharp on high-density screens and in documents
    QImage image(int(picture.width) * scale, int(picture.height) * scale, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(scale, scale);
    PaintNetwork(painter, picture);
    painter.end();
    if (!image.save(path, "PNG"))
        return QStringLiteral("無法寫入圖檔「%1」").arg(path);
    return std::nullopt;
}
