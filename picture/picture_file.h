#pragma once
// The drawing as a PNG or SVG file, for the command line's --picture. Apart from the painter so
// that the window, which never writes files, does not load Qt Svg.

#include "network_picture.h"

#include <QString>

// Writes the picture as PNG or SVG, chosen by the file name's extension. Needs a
// QGuiApplication. Returns an error text, empty on success.
QString WriteNetworkPicture(const NetworkPicture& picture, const QString& path);
