#pragma once
// The painter as a module that roadfinder-cli loads only when it draws: Qt Gui and Svg
// (some thirty shared libraries) cost more to load than the whole of a route query.

#include "network_picture.h"

#include <string>

// Writes the picture as PNG or SVG by the file's extension: an error text, empty on success.
using PictureWriter = std::string (*)(const NetworkPicture& picture, const std::string& path);

// The command line's own main, run inside the application that the module makes.
using CliMain = int (*)(int argc, char** argv, PictureWriter writer);

// The symbol the command line looks up.
extern "C" int roadfinder_run_with_pictures(int argc, char** argv, CliMain run);

constexpr const char* kPictureEntryPoint = "roadfinder_run_with_pictures";
