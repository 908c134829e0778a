#!/usr/bin/env bash
# Builds the module and quarn-thread-host with ThreadSanitizer (build/tsan) and runs
# the host: several instances play on audio threads of their own while its UI thread
# changes their programs, edits values after them and reloads saved states into
# fresh instances, built and let go of (the component last, or the controller)
# while the others play. It fails on a data race, and on any call the module makes into the
# host's interfaces from a thread other than the host's UI thread.
#
#   bash scripts/thread-host.sh [instances=6] [rounds=40]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
cmake -S . -B build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUARN_BUILD_TESTS=ON -DQUARN_SANITIZE=thread > /dev/null
cmake --build build/tsan -j3 --target Quarn_VST3 quarn-thread-host
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$root/tests/robustness/sanitizers/tsan.supp ${TSAN_OPTIONS:-}" \
    build/tsan/host/quarn-thread-host build/tsan/Quarn_artefacts/RelWithDebInfo/VST3/Quarn.vst3 "${1:-6}" "${2:-40}"
