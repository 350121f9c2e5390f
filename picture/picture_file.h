// SPDX-License-Identifier: MIT
#pragma once
// The drawing as a PNG or SVG file, for the command line's --picture. Apart from the painter so
// that the window, which never writes files, does not load Qt Svg.

#include "network_picture.h"
#include "result.h"

#include <QString>

// Done, or why the file could not be written (Traditional Chinese, without the closing 。).
using PictureFileStatus = BasicStatus<QString>;

// Writes the picture as PNG or SVG, chosen by the file name's extension. Needs a
// QGuiApplication.
PictureFileStatus WriteNetworkPicture(const NetworkPicture& picture, const QString& path);
