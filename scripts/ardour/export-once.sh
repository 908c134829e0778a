#!/usr/bin/env bash
# One export of a copy of a saved session, classified:
#   export-once.sh <session-dir> <name> <work-dir> <run>
# prints "<run> ok|crash|hang|wrong <detail>" and leaves the log and the render in
# <work-dir>/<run>/. A copy per run, so that runs in parallel share no files.
set -uo pipefail
session=$1 name=$2 work=$3 run=$4
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
dir=$work/$run
rm -rf "$dir"
mkdir -p "$dir"
# Ardour finds a session's sources under a folder named as the session.
cp -r "$session" "$dir/$name"

status=0
timeout -k 10 "${EXPORT_TIMEOUT:-120}" ardour7-export -b float -o "$dir/render.wav" "$dir/$name" "$name" \
    > "$dir/log" 2>&1 || status=$?

detail=$(grep -aE "double free|corrupt|invalid pointer|invalid next size|Segmentation|Aborted|terminate called|exception" "$dir/log" | head -1)
if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
    echo "$run hang status $status"
elif [ "$status" -ne 0 ]; then
    echo "$run crash status $status ${detail:-}"
elif [ -n "$detail" ]; then
    echo "$run crash $detail"
elif [ ! -s "$dir/render.wav" ]; then
    echo "$run wrong no render"
else
    echo "$run ok $(python3 "$here/analyse_render.py" "$dir/render.wav" | cut -d' ' -f2-)"
    rm -rf "${dir:?}/$name"
fi
