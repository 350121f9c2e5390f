// SPDX-License-Identifier: MIT
#pragma once
// The painter as a module that roadfinder-cli loads only when it draws: Qt Gui and Svg
// (some thirty shared libraries) cost more to load than the whole of a route query.

#include "network_picture.h"
#include "result.h"

#include <string>

// Done, or why the picture could not be written (Traditional Chinese, without the closing 。).
using PictureStatus = BasicStatus<std::string>;

// Writes the picture as PNG or SVG by the file's extension.
using PictureWriter = PictureStatus (*)(const NetworkPicture& picture, const std::string& path);

// The command line's own run, inside the application that the module makes; `context` is
// what the command line read from its arguments, passed through untouched.
using CliMain = int (*)(void* context, PictureWriter writer);

// The symbol the command line looks up.
extern "C" int roadfinder_run_with_pictures(int argc, char** argv, CliMain run, void* context);

constexpr const char* kPictureEntryPoint = "roadfinder_run_with_pictures";
