#!/usr/bin/env bash
# Remakes the README's screenshots from the real window, showing the worked example:
# docs/window.png (light palette), docs/window-dark.png, docs/window-2x.png (twice the scale),
# docs/window-800x600.png (a screen smaller than the window) and docs/question.png.
#
#   docs/screenshots.sh BUILD_DIR      (target window_screenshots built)
set -euo pipefail

SRC=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(cd "${1:?usage: docs/screenshots.sh BUILD_DIR}" && pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cp "$SRC/sample/db2.mdb" "$WORK/db2.mdb"
export QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 XDG_RUNTIME_DIR=$WORK

"$BUILD/tests/window_screenshots" "$WORK/db2.mdb" "$WORK/shot"
QT_SCALE_FACTOR=2 "$BUILD/tests/window_screenshots" "$WORK/db2.mdb" "$WORK/twice"
cp "$WORK/shot-light.png" "$SRC/docs/window.png"
cp "$WORK/shot-dark.png" "$SRC/docs/window-dark.png"
cp "$WORK/shot-800x600.png" "$SRC/docs/window-800x600.png"
cp "$WORK/shot-question.png" "$SRC/docs/question.png"
cp "$WORK/twice-light.png" "$SRC/docs/window-2x.png"
echo "docs/: window.png window-dark.png window-2x.png window-800x600.png question.png"
