#!/usr/bin/env bash
# Counts the instructions the stress patch's voices take per operator-lane-sample (16
# notes x 4 operators x unison 8 at High), once per operator kernel set, with
# valgrind's callgrind: a count, so it is the same on a busy machine as on an idle one.
# Only SynthEngine::render and what it calls are counted.
#
#   scripts/count-instructions.sh [build-dir]   (default build/release)
#
# Instructions are not time: an AVX2 gather is one instruction doing eight loads, so
# compare sets by the benchmark's timings too.
set -euo pipefail

root=$(git -C "$(dirname "$0")" rev-parse --show-toplevel)
build=${1:-$root/build/release}
bench="$build/bench/quarn-bench"
[ -x "$bench" ] || { echo "error: $bench not built (cmake --build $build --target quarn-bench)" >&2; exit 1; }
command -v valgrind > /dev/null || { echo "error: valgrind is not installed" >&2; exit 1; }

out=$(mktemp -d /tmp/quarn-count.XXXXXX)
trap 'rm -rf "$out"' EXIT

for set in baseline wide; do
    log=$(QUARN_KERNELS=$set valgrind --tool=callgrind --collect-atstart=no \
              --toggle-collect='*SynthEngine::render(*' --callgrind-out-file="$out/$set.cg" \
              "$bench" count 2> "$out/$set.log")
    samples=$(sed -n 's/.* \([0-9]*\) operator-lane-samples.*/\1/p' <<< "$log")
    name=$(sed -n 's/^count: \([A-Z0-9]*\) kernels.*/\1/p' <<< "$log")
    instructions=$(sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$out/$set.log")
    if [ "$set" = wide ] && [ "$name" != AVX2 ]; then
        echo "AVX2 kernels: not available on this CPU"
        continue
    fi
    awk -v n="$name" -v i="$instructions" -v s="$samples" \
        'BEGIN { printf "%-5s kernels: %.1f instructions per operator-lane-sample (%d instructions, %d operator-lane-samples)\n", n, i / s, i, s }'
done
