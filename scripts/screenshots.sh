#!/usr/bin/env bash
# Paints the editor's widgets in each of the four colour styles into PNG files, so they
# can be looked at without a host or a display:
#   build/screenshots/<style>.png          every widget of one style on one sheet
#   build/screenshots/<Style>/<name>.png   one file per picture
# Builds the Release tree's screenshot program first (QUARN_JOBS sets the build jobs).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DQUARN_BUILD_TESTS=ON >/dev/null
cmake --build build/release -j"${QUARN_JOBS:-$(nproc)}" --target quarn_ui_screenshots
build/release/tests/ui/quarn_ui_screenshots build/screenshots
