#!/usr/bin/env bash
# Runs a command on a private X display: a fresh Xvfb with a small window manager, so
# that a JUCE window behaves as on a desktop. ctest starts the editor's window tests
# through this; CI has no display of its own.
#
#   bash scripts/with-display.sh COMMAND [ARGS...]
#
# What keeps it steady on a slow or busy machine:
# - Each server claims its display number itself (Xvfb's lock file is taken atomically)
#   and reports once it takes connections (-displayfd); a number another server holds
#   makes it exit, and the next number is tried. Tests started at once never share a
#   display. Numbers start at 100: a program with no DISPLAY (JUCE falls back to :0)
#   must never find one of these servers, which go away when their test ends.
# - The server never resets (-noreset). By default it starts afresh whenever its last
#   client leaves, dropping every atom interned so far: a short-lived client (a probe,
#   the tests' own atom interning) leaving before the window manager has connected
#   takes WM_PROTOCOLS with it, and JUCE's first window then dies on "BadAtom" in
#   X_ChangeProperty. A reset can also shut out a window manager that is connecting.
# - The command starts only once the window manager owns the screen, however long
#   that takes; a manager that cannot start fails the run here, not in a test.
set -euo pipefail
for tool in Xvfb evilwm xprop; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "with-display.sh: $tool is missing; run scripts/install-deps.sh" >&2
        exit 1
    fi
done

# Generous: the wait ends as soon as each step is done.
startup_seconds=120

work=$(mktemp -d "${TMPDIR:-/tmp}/quarn-display.XXXXXX")
server=
wm=
finish() {
    [ -n "$wm" ] && kill "$wm" 2>/dev/null || true
    if [ -n "$server" ]; then
        kill "$server" 2>/dev/null || true
        wait "$server" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap finish EXIT
trap 'exit 130' INT TERM

deadline=$((SECONDS + startup_seconds))
number=100
while :; do
    # Local connections only: no TCP port is opened.
    : >"$work/display"
    Xvfb ":$number" -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/server.log" &
    server=$!
    until grep -q '^[0-9]' "$work/display" 2>/dev/null || ! kill -0 "$server" 2>/dev/null; do
        if [ $SECONDS -ge $deadline ]; then
            echo "with-display.sh: Xvfb did not start:" >&2
            cat "$work/server.log" >&2
            exit 1
        fi
        sleep 0.05
    done
    grep -q '^[0-9]' "$work/display" && break
    # Taken by another server: try the next number.
    wait "$server" 2>/dev/null || true
    server=
    number=$((number + 1))
    if [ $number -ge 1000 ] || [ $SECONDS -ge $deadline ]; then
        echo "with-display.sh: no free display number:" >&2
        cat "$work/server.log" >&2
        exit 1
    fi
done
export DISPLAY=":$(head -n 1 "$work/display")"
unset XAUTHORITY

evilwm -fn fixed >"$work/wm.log" 2>&1 &
wm=$!
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do
    if ! kill -0 "$wm" 2>/dev/null || [ $SECONDS -ge $deadline ]; then
        echo "with-display.sh: the window manager did not start:" >&2
        cat "$work/wm.log" >&2
        exit 1
    fi
    sleep 0.05
done

status=0
"$@" || status=$?
exit "$status"
