// SPDX-License-Identifier: MIT
#pragma once
// Paints a NetworkPicture with QPainter, on a widget or into a file (picture_file.h).

#include "network_picture.h"

#include <QColor>
#include <QString>

class QPainter;

// The window's fonts, "新細明體" and "MS Sans Serif", exist on no free system: map them to
// installed fonts with Traditional Chinese glyphs. Call once, once the application exists and
// before anything is drawn.
void InstallFontSubstitutes();

// The drawing's colours, chosen to be read against `background`.
struct PictureColours {
    QColor background;
    QColor ink;    // road edges and names, links, lengths
    QColor faint;  // switched-off links, the shape of a network that did not load
    QColor road_fill;
    QColor start_fill;
    QColor start_edge;
    QColor candidate_fill;
    QColor best_route;
    QColor greedy_route;
};

PictureColours LightColours();  // files and light themes
PictureColours DarkColours();
// The light or the dark set, whichever reads on this background (a palette's window colour).
PictureColours ColoursFor(const QColor& background);

QColor RouteColour(NetworkPicture::RouteStyle style, const PictureColours& colours = LightColours());

// Paints in picture units: scale the painter first to fit another size. Leaves the
// background as it is.
void PaintNetwork(QPainter& painter, const NetworkPicture& picture,
                  const PictureColours& colours = LightColours());
