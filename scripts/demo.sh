#!/usr/bin/env bash
# Builds the Release module, installs it into ~/.vst3 and renders the demo phrase
# through the installed module with the host stand-in.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DQUARN_BUILD_TESTS=ON
cmake --build build/release -j"$jobs" --target Quarn_VST3 quarn-host
mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/Quarn.vst3"
cp -r build/release/Quarn_artefacts/Release/VST3/Quarn.vst3 "$HOME/.vst3/"
echo "installed $HOME/.vst3/Quarn.vst3"
build/release/host/quarn-host render "$HOME/.vst3/Quarn.vst3" --seconds 8 --out quarn-demo.wav
