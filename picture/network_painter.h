#pragma once
// Paints a NetworkPicture with QPainter: on a widget, into a PNG or an SVG file.

#include "network_picture.h"

#include <QColor>
#include <QString>

class QPainter;

// The window's fonts, "新細明體" and "MS Sans Serif", exist on no free system: map them to
// installed fonts with Traditional Chinese glyphs. Call once, before anything is drawn.
void InstallFontSubstitutes();

QColor RouteColour(NetworkPicture::RouteStyle style);

// Paints in picture units: scale the painter first to fit another size.
void PaintNetwork(QPainter& painter, const NetworkPicture& picture);

// Writes the picture as PNG or SVG, chosen by the file name's extension. Needs a
// QGuiApplication. Returns an error text, empty on success.
QString WriteNetworkPicture(const NetworkPicture& picture, const QString& path);
