#!/usr/bin/env bash
# Builds everything (module, host stand-in, tests, benchmarks) and runs every test,
# then runs the unit tests again under AddressSanitizer + UndefinedBehaviorSanitizer
# and the threaded ones under ThreadSanitizer (each in a build folder of its own).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)

cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DQUARN_BUILD_TESTS=ON
cmake --build build/release -j"$jobs"
ctest --test-dir build/release -j"$jobs" --output-on-failure --timeout 900

if [ "${QUARN_SKIP_SANITIZERS:-0}" != "1" ]; then
    cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUARN_BUILD_TESTS=ON "-DQUARN_SANITIZE=address;undefined"
    cmake --build build/asan -j"$jobs" --target quarn_tests
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        ctest --test-dir build/asan -j"$jobs" --output-on-failure --timeout 1800

    cmake -S . -B build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUARN_BUILD_TESTS=ON -DQUARN_SANITIZE=thread
    cmake --build build/tsan -j"$jobs" --target quarn_tests
    TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
        ctest --test-dir build/tsan -j"$jobs" --output-on-failure --timeout 1800 -R 'Thread|Concurrent'
fi
