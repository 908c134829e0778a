#!/usr/bin/env bash
# One reload of a copy of a saved session: the values Ardour reports after loading it
# (read-values.lua) against those the module's saved state gives a fresh instance
# (reference file of quarn-state-values), and an export of it measured.
#   reload-once.sh <session-dir> <name> <reference-values> <work-dir> <run>
# prints "<run> <differing values> <export result as export-once.sh prints it>".
set -uo pipefail
session=$1 name=$2 reference=$3 work=$4 run=$5
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
dir=$work/$run
rm -rf "$dir"
mkdir -p "$dir"
cp -r "$session" "$dir/$name"

timeout -k 10 "${EXPORT_TIMEOUT:-120}" ardour7-lua "$here/read-values.lua" "$dir/$name" "$name" > "$dir/values.log" 2>&1
sed -n '/^VALUES$/,$p' "$dir/values.log" | tail -n +2 > "$dir/values"
differing=$(python3 - "$reference" "$dir/values" <<'PY'
import sys
def read(p):
    out = {}
    for line in open(p):
        if "\t" in line:
            k, v = line.rstrip("\n").rsplit("\t", 1)
            out[k] = float(v)
    return out
ref, got = read(sys.argv[1]), read(sys.argv[2])
if not got:
    print("no-values")
else:
    bad = [k for k in got if k in ref and abs(ref[k] - got[k]) > 1e-4]
    print(len(bad) if not bad else "%d(%s)" % (len(bad), ",".join(bad[:3]).replace(" ", "_")))
PY
)
rm -rf "${dir:?}/$name"
echo "$run $differing $("$here/export-once.sh" "$session" "$name" "$dir" export | cut -d' ' -f2-)"
