#!/usr/bin/env bash
# Runs a command on a private X display: a fresh Xvfb (xvfb-run -a picks a free display
# number) with a small window manager, so that a JUCE window behaves as on a desktop.
# ctest starts the editor's window tests through this; CI has no display of its own.
#
#   bash scripts/with-display.sh COMMAND [ARGS...]
set -euo pipefail
for tool in xvfb-run Xvfb xauth evilwm xprop; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "with-display.sh: $tool is missing; run scripts/install-deps.sh" >&2
        exit 1
    fi
done

exec xvfb-run -a -s "-screen 0 1600x1000x24 -nolisten tcp" bash -c '
    evilwm -fn fixed >/dev/null 2>&1 &
    wm=$!
    # Let the window manager take the screen before the first window appears.
    for _ in $(seq 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
        sleep 0.05
    done
    status=0
    "$@" || status=$?
    kill "$wm" 2>/dev/null || true
    exit "$status"
' with-display "$@"
