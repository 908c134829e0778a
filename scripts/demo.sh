#!/usr/bin/env bash
# Builds the Release module, installs it into ~/.vst3 and renders the demo phrase
# through the installed module with the host stand-in: a few factory programs in
# turn (FM piano, synthwave pad, neon pad, arp, supersaw), four seconds each.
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
build/release/host/quarn-host render "$HOME/.vst3/Quarn.vst3" --programs 1,7,13,39,47 --seconds 4 --out quarn-demo.wav
