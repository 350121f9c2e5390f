// SPDX-License-Identifier: MIT
#include "network_painter.h"

#include <qpa/qplatformfontdatabase.h>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// The window's Chinese font; the program maps the name to an installed Traditional Chinese font.
QFont PictureFont(int pixel_size)
{
    QFont font(QStringLiteral("新細明體"));
    font.setPixelSize(pixel_size);
    return font;
}

QColor RouteColourOf(const PictureColours& colours, NetworkPicture::RouteStyle style)
{
    return style == NetworkPicture::RouteStyle::Greedy ? colours.greedy_route : colours.best_route;
}

QColor LinkColour(const NetworkPicture& picture, const LinkFigure& link, const PictureColours& colours)
{
    if (picture.greyed || link.switched_off)
        return colours.faint;
    return link.on_route ? RouteColourOf(colours, picture.route_style) : colours.ink;
}

void PaintArrowHead(QPainter& painter, QPointF from, QPointF to, const QColor& colour)
{
    const double angle = std::atan2(to.y() - from.y(), to.x() - from.x());
    const double size = 7;
    QPainterPath head(to);
    head.lineTo(to - QPointF(size * std::cos(angle - 0.45), size * std::sin(angle - 0.45)));
    head.lineTo(to - QPointF(size * std::cos(angle + 0.45), size * std::sin(angle + 0.45)));
    head.closeSubpath();
    painter.fillPath(head, colour);
}

void PaintLink(QPainter& painter, const NetworkPicture& picture, const LinkFigure& link,
               const PictureColours& colours)
{
    const QColor colour = LinkColour(picture, link, colours);
    QPen pen(colour, link.on_route ? 3 : 1.4);
    if (picture.greyed || link.switched_off)
        pen.setStyle(Qt::DashLine);
    painter.setPen(pen);
    const QPointF from(link.from.x, link.from.y), to(link.to.x, link.to.y);
    painter.drawLine(from, to);
    PaintArrowHead(painter, from, to, colour);
    if (link.label.empty())
        return;
    painter.setFont(PictureFont(11));
    painter.setPen(link.switched_off ? colours.faint : colour);
    const QRectF box(link.label_at.x - 12, link.label_at.y - 7, 24, 14);
    painter.drawText(box, Qt::AlignCenter, QString::fromStdString(link.label));
}

void PaintRoad(QPainter& painter, const NetworkPicture& picture, const RoadFigure& road,
               const PictureColours& colours)
{
    const QRectF box(road.centre.x - picture.road_width / 2, road.centre.y - picture.road_height / 2,
                     picture.road_width, picture.road_height);
    QColor fill = colours.road_fill, edge = picture.greyed ? colours.faint : colours.ink;
    double edge_width = 1;
    if (road.mark == RoadFigure::Mark::Candidate)
        fill = colours.candidate_fill;
    if (road.mark == RoadFigure::Mark::Start) {
        fill = colours.start_fill;
        edge = colours.start_edge;
        edge_width = 2;
    }
    if (road.on_route) {
        edge = RouteColourOf(colours, picture.route_style);
        edge_width = 2.5;
    }
    painter.setPen(QPen(edge, edge_width));
    painter.setBrush(fill);
    painter.drawRoundedRect(box, 5, 5);
    painter.setBrush(Qt::NoBrush);
    if (road.label.empty())
        return;
    const QFont font = PictureFont(13);
    painter.setFont(font);
    painter.setPen(colours.ink);
    const QString name =
        QFontMetricsF(font).elidedText(QString::fromStdString(road.label), Qt::ElideRight, box.width() - 6);
    painter.drawText(box, Qt::AlignCenter, name);
}

// The faces the rules below map the design's names to, in their order of preference.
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

void InstallFontSubstitutes()
{
    // MS Sans Serif has no Chinese glyphs: on a Traditional Chinese Windows its Chinese text
    // came out in the system's Ming face too. Both names become one Ming face with Traditional
    // Chinese shapes: AR PL UMing TW, else Noto Serif CJK TC.
    // Rules of fontconfig's rather than QFont::insertSubstitution: for a family with a Qt
    // substitute, Qt has fontconfig sort every installed font again for each size it loads.
    // UMing carries no hinting of its own, and fontconfig's default slight hinting would run
    // FreeType's auto-hinter over it, whose set-up for a CJK face cost more than the rest of
    // the window's text: its outlines are drawn as they are.
    static const char kRules[] = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <match target="pattern">
    <test name="family"><string>新細明體</string></test>
    <edit name="family" mode="assign" binding="strong">
      <string>AR PL UMing TW</string><string>Noto Serif CJK TC</string>
    </edit>
  </match>
  <match target="pattern">
    <test name="family"><string>MS Sans Serif</string></test>
    <edit name="family" mode="assign" binding="strong">
      <string>AR PL UMing TW</string><string>Noto Serif CJK TC</string>
    </edit>
  </match>
  <match target="font">
    <test name="family"><string>AR PL UMing TW</string></test>
    <edit name="hintstyle" mode="assign"><const>hintnone</const></edit>
  </match>
</fontconfig>
)";
    if (FcInit())
        FcConfigParseAndLoadFromMemory(FcConfigGetCurrent(), reinterpret_cast<const FcChar8*>(kRules),
                                       FcTrue);
    NameDesignFontsAfterMingFace();
}

// In the order of PictureColours' members: background, ink, faint, road fill, start fill,
// start edge, candidate fill, best route, greedy route.
PictureColours LightColours()
{
    return {QColor(0xffffff), QColor(0x444444), QColor(0xbbbbbb), QColor(0xffffff), QColor(0xd7f5d0),
            QColor(0x2e7d32), QColor(0xfff4c2), QColor(0x1565c0), QColor(0xe65100)};
}

// The same roles on a dark background: light ink, dark fills, brighter route colours.
PictureColours DarkColours()
{
    return {QColor(0x262626), QColor(0xe0e0e0), QColor(0x808080), QColor(0x333333), QColor(0x1b4d20),
            QColor(0x81c784), QColor(0x4d4000), QColor(0x64b5f6), QColor(0xffa726)};
}

PictureColours ColoursFor(const QColor& background)
{
    return background.lightness() < 128 ? DarkColours() : LightColours();
}

QColor RouteColour(NetworkPicture::RouteStyle style, const PictureColours& colours)
{
    return RouteColourOf(colours, style);
}

void PaintNetwork(QPainter& painter, const NetworkPicture& picture, const PictureColours& colours)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (const LinkFigure& link : picture.links)
        PaintLink(painter, picture, link, colours);
    for (const RoadFigure& road : picture.roads)
        PaintRoad(painter, picture, road, colours);
    if (!picture.caption.empty()) {
        painter.setFont(PictureFont(13));
        painter.setPen(RouteColourOf(colours, picture.route_style));
        const QRectF box(0, picture.caption_at.y - 10, picture.width, 20);
        painter.drawText(box, Qt::AlignCenter, QString::fromStdString(picture.caption));
    }
    painter.restore();
}
