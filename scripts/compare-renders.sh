#!/usr/bin/env bash
# Renders the same cases with two builds of the instrument and compares them sample
# by sample: a base commit, built in a temporary tree, against the current working
# tree (committed or not). A change of structure should report 0 everywhere.
#
#   scripts/compare-renders.sh [base-commit] [--only text] [--tolerance x] [--jobs n] [--keep]
#
#   base-commit   what to compare against (default HEAD)
#   --only text   only the cases whose name contains text (quarn-render-set list shows them)
#   --tolerance   the largest difference per sample still counted as equal (default 0)
#   --jobs        parallel compile jobs (default 4)
#   --keep        keep the temporary trees, builds and renders
#
# The cases (host/RenderSet.cpp): every factory program on a chord at both qualities,
# the benchmark's stress patch at both qualities, and patches that exercise what the
# tests cover. Both modules are driven by the same program through the host stand-in,
# parameters by name and value text, so nothing but the module differs.
#
# Voice starts mix the time into their random draws; both trees are built with that
# time read as 0, so a render is the same every time it is made. The current build is
# rendered twice to prove it.
set -euo pipefail

root=$(git -C "$(dirname "$0")" rev-parse --show-toplevel)
base=HEAD
only=""
tolerance=0
jobs=4
keep=0
while [ $# -gt 0 ]; do
    case "$1" in
        --only) only=$2; shift 2 ;;
        --tolerance) tolerance=$2; shift 2 ;;
        --jobs) jobs=$2; shift 2 ;;
        --keep) keep=1; shift ;;
        -h|--help) sed -n '2,20p' "$0"; exit 0 ;;
        *) base=$1; shift ;;
    esac
done

baseCommit=$(git -C "$root" rev-parse --verify "$base^{commit}")
work=$(mktemp -d /tmp/quarn-compare.XXXXXX)
cleanup() { if [ "$keep" = 1 ]; then echo "kept $work"; else rm -rf "$work"; fi; }
trap cleanup EXIT

echo "base    $baseCommit ($(git -C "$root" log -1 --format=%s "$baseCommit" | cut -c1-70))"
echo "current $root (working tree)"

mkdir -p "$work/base" "$work/current"
git -C "$root" archive "$baseCommit" | tar -x -C "$work/base"
(cd "$root" && git ls-files -z -co --exclude-standard | tar --null -T - -cf -) | tar -x -C "$work/current"

# The one time-dependent input of a render: the clock read when a voice starts.
for tree in base current; do
    files=$(grep -rl 'juce::Time::getHighResolutionTicks()' "$work/$tree/source" || true)
    if [ -z "$files" ]; then
        echo "error: no voice-start clock found in the $tree tree; renders would not repeat" >&2
        exit 1
    fi
    sed -i 's/juce::Time::getHighResolutionTicks()/((juce::int64) 0)/g' $files
done

build() # tree, extra configure arguments..., -- targets...
{
    local tree=$1; shift
    local args=()
    while [ "$1" != "--" ]; do args+=("$1"); shift; done
    shift
    echo "building $tree ($*)"
    cmake -S "$work/$tree" -B "$work/$tree/build" -DCMAKE_BUILD_TYPE=Release "${args[@]}" > "$work/$tree-configure.log" 2>&1 \
        || { cat "$work/$tree-configure.log"; exit 1; }
    cmake --build "$work/$tree/build" -j"$jobs" --target "$@" > "$work/$tree-build.log" 2>&1 \
        || { tail -40 "$work/$tree-build.log"; exit 1; }
}

build base -DQUARN_BUILD_TESTS=OFF -- Quarn_VST3
build current -DQUARN_BUILD_TESTS=ON -- Quarn_VST3 quarn-render-set

tool="$work/current/build/host/quarn-render-set"
bundle() { echo "$work/$1/build/Quarn_artefacts/Release/VST3/Quarn.vst3"; }
onlyArgs=()
[ -n "$only" ] && onlyArgs=(--only "$only")

echo "rendering"
"$tool" render "$(bundle base)" "$work/renders-base" "${onlyArgs[@]}" > "$work/render-base.log"
"$tool" render "$(bundle current)" "$work/renders-current" "${onlyArgs[@]}" > "$work/render-current.log"
"$tool" render "$(bundle current)" "$work/renders-again" "${onlyArgs[@]}" > "$work/render-again.log"

if ! "$tool" compare "$work/renders-current" "$work/renders-again" > "$work/repeat.log"; then
    echo "error: the current build does not render the same twice:" >&2
    grep -v "max |diff| 0.000000000 " "$work/repeat.log" >&2 || true
    exit 1
fi

echo
status=0
"$tool" compare "$work/renders-base" "$work/renders-current" --tolerance "$tolerance" || status=$?
exit $status
