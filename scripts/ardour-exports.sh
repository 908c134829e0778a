#!/usr/bin/env bash
# Exports a saved session with one MIDI track playing Quarn, and the same session
# with Ardour's bundled ACE Reasonable Synth (and, with KINDS="quarn ace none", with
# no instrument), N times each with Ardour's export tool, a few at a time, and
# prints the counts of crashes, hangs and wrong renders of each. Needs Ardour 7
# (Debian's ardour package); run by hand, it is not part of the test suite:
#
#   bash scripts/ardour-exports.sh [N=200] [parallel=3]
#
# Logs and renders of failed runs stay in build/ardour-runs/exports/<kind>/<run>/.
source "$(dirname "${BASH_SOURCE[0]}")/ardour/env.sh"
runs=${1:-200}
parallel=${2:-3}
kinds=${KINDS:-quarn ace}
work=$root/build/ardour-runs/exports
rm -rf "$work"
mkdir -p "$work"
install_quarn

for kind in $kinds; do
    ardour7-lua "$ardour_scripts/make-session.lua" "$work/sessions/$kind" "$kind" "$kind" > "$work/$kind-make.log" 2>&1 \
        || { cat "$work/$kind-make.log"; exit 1; }
    python3 "$ardour_scripts/session_notes.py" "$work/sessions/$kind" "$kind"
done

# Interleaved, so that the machine's load falls alike on every kind.
for run in $(seq -w 1 "$runs"); do
    for kind in $kinds; do
        echo "$kind $run"
    done
done | xargs -P "$parallel" -L 1 bash -c \
    'r=$("'"$ardour_scripts"'/export-once.sh" "'"$work"'/sessions/$0" "$0" "'"$work"'/$0" "$1"); echo "$r" >> "'"$work"'/$0.results"'

for kind in $kinds; do
    expected=220
    [ "$kind" = none ] && expected=0
    python3 "$ardour_scripts/summarise.py" "$kind" "$expected" "$work/$kind.results"
done
