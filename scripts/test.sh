#!/usr/bin/env bash
# Builds everything (module, host stand-in, tests, benchmarks) and runs every test,
# then runs the unit tests, the editor tests and the hostile-input corpus
# (scripts/make-hostile-corpus.py) again under AddressSanitizer + UndefinedBehaviorSanitizer
# and the threaded tests under ThreadSanitizer (each in a build folder of its own).
#
# Budget: CI has 90 minutes on a machine that may have only two cores, from a fresh
# clone. Each sanitizer folder builds JUCE once (ccache keeps those objects across
# runs) and only the test binaries, never the module or the host; the validation
# runs are bounded and seeded. The sanitizer runtimes take their options and the
# suppression files (tests/robustness/sanitizers) from the test binary itself, so a
# report that is not suppressed fails the run however the tests are started.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)

cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DQUARN_BUILD_TESTS=ON
cmake --build build/release -j"$jobs"
# Tests that open real windows run each on a private X server (scripts/with-display.sh)
# and wait on conditions, not on fixed times, so they hold on a slow machine too. The
# second try is only a guard against the unforeseen; a broken window fails both.
ctest --test-dir build/release -j"$jobs" --output-on-failure --timeout 900 -LE ui-window
ctest --test-dir build/release -j"$jobs" --output-on-failure --timeout 900 -L ui-window --repeat until-pass:2

if [ "${QUARN_SKIP_SANITIZERS:-0}" != "1" ]; then
    cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUARN_BUILD_TESTS=ON "-DQUARN_SANITIZE=address;undefined"
    cmake --build build/asan -j"$jobs" --target quarn_tests quarn_fuzz_regressions quarn_hostile_corpus quarn_ui_tests quarn_ui_window_tests
    LSAN_OPTIONS="suppressions=$PWD/tests/robustness/sanitizers/lsan.supp" \
        ctest --test-dir build/asan -j"$jobs" --output-on-failure --timeout 1800 -LE ui-window
    LSAN_OPTIONS="suppressions=$PWD/tests/robustness/sanitizers/lsan.supp" \
        ctest --test-dir build/asan -j"$jobs" --output-on-failure --timeout 1800 -L ui-window --repeat until-pass:2

    # The threaded cases: every test whose name carries "Thread" or "Concurrent".
    cmake -S . -B build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUARN_BUILD_TESTS=ON -DQUARN_SANITIZE=thread
    cmake --build build/tsan -j"$jobs" --target quarn_tests
    ctest --test-dir build/tsan -j"$jobs" --output-on-failure --timeout 1800 -R 'Thread|Concurrent'
fi
