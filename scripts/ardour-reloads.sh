#!/usr/bin/env bash
# Saves Quarn sessions at several programs, each with values changed after the
# program (as a user edits), and reloads each many times: every reload compares the
# values Ardour reports with those the module's saved state holds, and exports the
# session to check that the renders of one session repeat. Needs Ardour 7; run by hand:
#
#   bash scripts/ardour-reloads.sh [N=200] [parallel=3]
#
# N reloads in all, shared among the sessions; logs stay in build/ardour-runs/reloads/.
source "$(dirname "${BASH_SOURCE[0]}")/ardour/env.sh"
runs=${1:-200}
parallel=${2:-3}
work=$root/build/ardour-runs/reloads
states_tool=${QUARN_STATE_VALUES:-$root/build/release/host/quarn-state-values}
rm -rf "$work"
mkdir -p "$work/sessions"
install_quarn

# program and the values changed after it (Ardour's parameter numbers, normalized).
sessions=(
    "1 0=1 21=0.25 60=0.7"
    "13 3=0.5 10=0.25 40=0.75"
    "30 5=0.2 90=0.6"
    "44 12=0.9 33=0.1 150=0.5"
    "58 7=0.3 100=0.8"
)
names=()
for spec in "${sessions[@]}"; do
    set -- $spec
    name=p$1
    names+=("$name")
    ardour7-lua "$ardour_scripts/make-session.lua" "$work/sessions/$name" "$name" quarn "$@" > "$work/$name-make.log" 2>&1 \
        || { cat "$work/$name-make.log"; exit 1; }
    python3 "$ardour_scripts/session_notes.py" "$work/sessions/$name" "$name"
    python3 "$ardour_scripts/session_state.py" "$work/sessions/$name/$name.ardour" "$work/$name.state"
    "$states_tool" "$QUARN_BUNDLE" "$work/$name.state" > "$work/$name.reference"
done

for run in $(seq -w 1 "$runs"); do
    n=${names[$(( 10#$run % ${#names[@]} ))]}
    echo "$n $run"
done | xargs -P "$parallel" -L 1 bash -c \
    'r=$("'"$ardour_scripts"'/reload-once.sh" "'"$work"'/sessions/$0" "$0" "'"$work"'/$0.reference" "'"$work"'/$0" "$1"); echo "$r" >> "'"$work"'/$0.results"'

for n in "${names[@]}"; do
    # Values: a reload whose reported values differ from the saved state's.
    awk -v n="$n" '{ if ($2 != "0") bad++; total++ } END { printf "%-6s %4d reloads: %4d with values other than the saved state'"'"'s\n", n, total, bad }' "$work/$n.results"
    # Renders: the export part, counted as for exports; the pitch expected is the
    # median of the session's renders (programs differ in pitch).
    cut -d' ' -f1,3- "$work/$n.results" > "$work/$n.renders"
    f0=$(grep -o "'f0': [0-9.]*" "$work/$n.renders" | cut -d' ' -f2 | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
    python3 "$ardour_scripts/summarise.py" "$n" "${f0:-0}" "$work/$n.renders"
done
